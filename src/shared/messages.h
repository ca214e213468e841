#pragma once

#include <QString>

// Every message box of the system goes through this service. The program shows real
// boxes; tovakctl prints to standard error; tests record messages and script answers.
namespace tovak {

enum class MsgIcon { None, Information, Warning, Critical, Question };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void show(const QString& title, const QString& text, MsgIcon icon) = 0;
    // A Yes/No question; returns true for Yes.
    virtual bool ask(const QString& title, const QString& text, MsgIcon icon, bool defaultYes) = 0;
};

// Writes messages to standard error and answers every question with its default.
class ConsoleMessages : public MessageService {
public:
    void show(const QString& title, const QString& text, MsgIcon icon) override;
    bool ask(const QString& title, const QString& text, MsgIcon icon, bool defaultYes) override;
};

MessageService& messages();
// Installs the service for the process; the caller keeps ownership. nullptr restores the
// console service.
void setMessageService(MessageService* service);

// The fixed titles of the system's boxes.
inline const QString kTitleInfo = QStringLiteral("Quarlo System");
inline const QString kTitleWarning = QStringLiteral("Warning");
inline const QString kTitleError = QStringLiteral("Error!!");

}  // namespace tovak

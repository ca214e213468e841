#include "inputhelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>

namespace tovak {

namespace {

class FocusColourFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QWidget*>(watched);
        if (!box)
            return false;
        if (event->type() == QEvent::FocusIn) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, kFocusColour);
            box->setPalette(p);
            if (auto* edit = qobject_cast<QLineEdit*>(box))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            box->setPalette(QPalette());
        }
        return false;
    }
};

class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

}  // namespace

void FocusColour(QWidget* box)
{
    box->installEventFilter(new FocusColourFilter(box));
}

void EnterMovesTo(QWidget* box, QWidget* next)
{
    EnterRuns(box, [box, next] {
        QWidget* target = next ? next : box->nextInFocusChain();
        if (target)
            target->setFocus(Qt::TabFocusReason);
    });
}

void EnterRuns(QWidget* box, std::function<void()> action)
{
    box->installEventFilter(new EnterFilter(box, std::move(action)));
}

void ClearEdits(QWidget* form)
{
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        edit->clear();
}

}  // namespace tovak

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The floors of the source tree, lowest first: the ground, data and file formats, the output
// engine, then the features in their order, then the programs. A file may include its own
// floor and the floors below it, never one above; a core folder never includes a screen
// folder. Below the programs the core returns its outcomes and never shows a message itself.
namespace {

int floorOf(const QString& folder)
{
    static const QHash<QString, int> floors{
        {QStringLiteral("shared"), 0},
        {QStringLiteral("data"), 1},
        {QStringLiteral("jet"), 1},
        {QStringLiteral("output"), 2},
        // The features, each using only those before it.
        {QStringLiteral("masters"), 3},
        {QStringLiteral("update"), 3},
        {QStringLiteral("inventory"), 4},
        {QStringLiteral("reports"), 5},
        {QStringLiteral("maintenance"), 6},
        {QStringLiteral("headoffice"), 6},
        {QStringLiteral("app"), 7},
        {QStringLiteral("cli"), 7},
        {QStringLiteral("updater"), 7},
        {QStringLiteral("jetread"), 7},
    };
    return floors.value(folder, -1);
}

}  // namespace

class tst_Layers : public QObject {
    Q_OBJECT
private slots:
    void includesPointDown();
};

void tst_Layers::includesPointDown()
{
    const QString src = QStringLiteral(TOVAK_SOURCE_DIR) + QStringLiteral("/src");
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    QStringList wrong;
    int files = 0;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(src.size() + 1);
        const QStringList parts = relative.split(QLatin1Char('/'));
        const int own = floorOf(parts.first());
        if (own < 0) {
            wrong << relative + QStringLiteral(": the folder has no floor");
            continue;
        }
        // The programs' main files put the screens together; every other folder that is
        // not a ui folder is core.
        const bool core =
            !parts.contains(QStringLiteral("ui")) && parts.last() != QLatin1String("main.cpp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        int line = 0;
        while (!file.atEnd()) {
            ++line;
            const auto m = include.match(QString::fromUtf8(file.readLine()));
            if (!m.hasMatch())
                continue;
            const QString target = m.captured(1);
            const QStringList to = target.split(QLatin1Char('/'));
            if (to.size() < 2)
                continue;  // a file of the same folder, or a generated one
            const int theirs = floorOf(to.first());
            if (theirs > own)
                wrong << QStringLiteral("%1:%2 includes %3, a floor above")
                             .arg(relative)
                             .arg(line)
                             .arg(target);
            if (core && own < floorOf(QStringLiteral("app")) &&
                target == QLatin1String("shared/messages.h"))
                wrong
                    << QStringLiteral("%1:%2 shows messages from the core").arg(relative).arg(line);
            if (core && to.contains(QStringLiteral("ui")))
                wrong << QStringLiteral("%1:%2 includes %3, a screen, from the core")
                             .arg(relative)
                             .arg(line)
                             .arg(target);
        }
    }
    QVERIFY(files > 100);
    QVERIFY2(wrong.isEmpty(), qPrintable(QLatin1Char('\n') + wrong.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_Layers)
#include "tst_layers.moc"

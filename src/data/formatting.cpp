/*
 * Turns stock quantities, amounts and dates into the text the screens show, reads dates back from
 * three typed fields, and adds small helpers for tax, waiting on a process, reading a settings
 * file and testing a file's head. Package quantities are first checked with IsCountable, then
 * split into counts in double arithmetic and rounded. writeGrouped and joinCountsInto write the
 * counts backwards into a caller's char16_t buffer. The QString forms copy that buffer out before
 * it goes away.
 */
#include "formatting.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <cmath>
#include <cstdint>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#else
#include <windows.h>
#endif

namespace tovak {

namespace {

// Writes a whole number grouped by thousands into the end of buf; returns the start.
char16_t* writeGrouped(long long value, char16_t* end)
{
    // The magnitude is taken in unsigned arithmetic, so even the most negative long long yields
    // its digits: 0 minus its unsigned form wraps to 2^63.
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    char16_t* p = end;
    int digits = 0;
    do {
        // A comma goes in before the fourth, seventh and later groups counted from the right:
        // -1234567 gives -1,234,567.
        if (digits > 0 && digits % 3 == 0)
            *--p = u',';
        *--p = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
        ++digits;
    } while (v != 0);
    if (negative)
        *--p = u'-';
    return p;
}

long long roundHalfAway(double v)
{
    return std::llround(v);
}

// Rounding to a whole number the way counts are taken: halves to the even number.
long long roundHalfEven(double v)
{
    return static_cast<long long>(std::nearbyint(v));
}

// The counts apart by " / ", written into the end of room (kPackTextRoom characters).
QStringView joinCountsInto(std::initializer_list<long long> counts, char16_t* room)
{
    // Enough for three 20-digit counts with separators.
    static_assert(kPackTextRoom >= 3 * 27 + 2 * 3);
    char16_t* end = room + kPackTextRoom;
    char16_t* p = end;
    const long long* values = counts.begin();
    // Counts are written from last to first because the text grows backwards from the end of room:
    // {2, 2, 4} becomes "2 / 2 / 4".
    for (int i = static_cast<int>(counts.size()) - 1; i >= 0; --i) {
        p = writeGrouped(values[i], p);
        if (i > 0) {
            *--p = u' ';
            *--p = u'/';
            *--p = u' ';
        }
    }
    return QStringView(p, end);
}

QString joinCounts(std::initializer_list<long long> counts)
{
    char16_t room[kPackTextRoom];
    return joinCountsInto(counts, room).toString();
}

}  // namespace

QString FormatWhole(double value)
{
    char16_t buf[32];
    char16_t* end = buf + 32;
    // 1234.5 rounds to 1235 and prints as 1,235; 32 characters hold any long long with its commas
    // and sign.
    const char16_t* p = writeGrouped(roundHalfAway(value), end);
    return QString(reinterpret_cast<const QChar*>(p), static_cast<qsizetype>(end - p));
}

QString BalanceText(const QString& warehouse, double qty, double ctn1, double ctn2, int package)
{
    const QString prefix = QStringLiteral("Balance ") + warehouse + QStringLiteral(" : ");
    // Any package other than 0 and 1 shows plain pieces. Case 0 hands FormatPackQty the local
    // copies of the contents, so its write-back of 1 for a zero stays inside this function.
    switch (package) {
    case 0:
        return prefix + FormatPackQty(qty, ctn1, ctn2);
    case 1:
        return prefix + FormatQtyMS(qty, ctn1, ctn2);
    default:
        return prefix + FormatWhole(qty);
    }
}

bool IsCountable(double value)
{
    // NaN and infinities fail isfinite, and below 1e15 every whole number is exact in a double, so
    // the floor and subtraction steps count without loss.
    return std::isfinite(value) && std::fabs(value) < kMaxCountable;
}

QString FormatAmount(double value)
{
    // English grouping gives 1234.5 as 1,234.50; the locale is built once, on the first call.
    static const QLocale grouped(QLocale::English);
    return grouped.toString(value, 'f', 2);
}

QString FormatPackQty(double qty, double& ctn1, double& ctn2)
{
    if (ctn1 == 0)
        ctn1 = 1;
    if (ctn2 == 0)
        ctn2 = 1;
    char16_t room[kPackTextRoom];
    return FormatPackInto(qty, ctn1, ctn2, room).toString();
}

QStringView FormatPackInto(double qty, double ctn1, double ctn2, char16_t* room)
{
    if (ctn1 == 0)
        ctn1 = 1;
    if (ctn2 == 0)
        ctn2 = 1;
    if (!IsCountable(qty) || !IsCountable(ctn1) || !IsCountable(ctn2))
        return {};
    // A shortage is split like stock and each count carries the sign: -12 pieces at 4 a
    // box are "0 / -3 / 0", never "-1 / 7 / 0".
    const double sign = qty < 0 ? -1 : 1;
    const double a = std::fabs(qty);
    const double big = ctn1 * ctn2;
    // Trace with qty 100, ctn1 3, ctn2 12: big is 36, l is 2, m is floor(28 / 12) = 2, s is 100 -
    // 96 = 4, giving "2 / 2 / 4".
    const double l = std::floor(a / big);
    const double m = std::floor((a - l * big) / ctn2);
    const double s = a - (l * big + m * ctn2);
    if (!IsCountable(l) || !IsCountable(m) || !IsCountable(s))
        return {};
    return joinCountsInto(
        {roundHalfAway(sign * l), roundHalfAway(sign * m), roundHalfAway(sign * s)}, room);
}

QString FormatQtyMS(double qty, double ctn1, double ctn2)
{
    Q_UNUSED(ctn1);
    if (ctn2 == 0)
        ctn2 = 1;
    if (!IsCountable(qty) || !IsCountable(ctn2))
        return {};
    const long long sign = qty < 0 ? -1 : 1;
    const double a = std::fabs(qty);
    const double m = std::floor(a / ctn2);
    if (!IsCountable(m))
        return {};
    long long divisor = roundHalfEven(ctn2);
    if (divisor == 0)
        divisor = 1;  // a content below one half would divide by zero
    // The smallest count is the rounded quantity modulo the rounded content; ctn1 plays no part.
    // Qty -30 with ctn2 12 gives m 2 and s 6, written "-2 / -6".
    const long long s = roundHalfEven(a) % divisor;
    return joinCounts({sign * roundHalfAway(m), sign * s});
}

QString DisplayText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return value.toString();
    }
}

QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

// Positions are fixed, whatever the separators are: characters 0-1, 3-4 and the last four. Shorter
// text gives shorter pieces.
void SplitDate(const QString& text, QString* day, QString* month, QString* year)
{
    *day = text.left(2);
    *month = text.mid(3, 2);
    *year = text.right(4);
}

QDate JoinDate(const QString& day, const QString& month, const QString& year)
{
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const QDate date(year.trimmed().toInt(&okYear), month.trimmed().toInt(&okMonth),
                     day.trimmed().toInt(&okDay));
    // The year must have four characters after trimming, so a two-digit year is refused instead of
    // being read as a first-century year. Day 31 of month 2 makes the date invalid and also gives
    // the zero date.
    if (okDay && okMonth && okYear && date.isValid() && year.trimmed().size() == 4)
        return date;
    return ZeroDate();
}

QString DateFormatText()
{
    return QStringLiteral("Please enter a correct Date format !");
}

double TaxFactor(qint16 percent)
{
    return 1.0 + percent / 100.0;
}

bool WaitForProcess(qint64 pid, int timeoutMs)
{
#ifdef Q_OS_UNIX
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // Signal 0 only probes whether the process can be signalled. ESRCH means it no longer
        // exists, while any other error, such as EPERM, counts as a failed wait. Reaching the
        // deadline still returns true, and the loop polls every 50 ms.
        if (::kill(static_cast<pid_t>(pid), 0) != 0)
            return errno == ESRCH;  // gone: done; anything else: the wait failed
        if (deadline.hasExpired())
            return true;
        QThread::msleep(50);
    }
#else
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!h)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process: it has ended
    const DWORD r = WaitForSingleObject(h, static_cast<DWORD>(timeoutMs));
    CloseHandle(h);
    return r != WAIT_FAILED;
#endif
}

QString ReadIni(const QString& section, const QString& key, const QString& defaultValue,
                const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return defaultValue;
    bool inSection = false;
    QStringList keys;
    while (!f.atEnd()) {
        const QString line = QString::fromLocal8Bit(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names match regardless of case. A section that appears twice is entered
            // again, so its keys are read from both places.
            inSection =
                line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        // With a key, the first matching name in the section wins and its trimmed value is
        // returned at once. With an empty key, every name is collected and later joined with NUL
        // characters.
        if (key.isEmpty())
            keys << name;
        else if (name.compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    if (key.isEmpty() && !keys.isEmpty())
        return keys.join(QChar(u'\0'));
    return defaultValue;
}

bool IsNotAccessFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = f.read(5);
    // Only the fifth byte is tested. A file that cannot be opened, or that is shorter than five
    // bytes, counts as not an Access file.
    return head.size() < 5 || head.at(4) != 'S';
}

bool NameBoxTakes(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u' ' || u == u'.' ||
           u == u'-' || u == u'@' || u == u'/' || u == u'\'' || u == u'#';
}

}  // namespace tovak

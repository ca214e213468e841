/*
 * Exports a model's rows to an xlsx workbook through libxlsxwriter, and writes a column
 * description file for a RowSet. WriteSpreadsheet makes two passes. The first reads every cell
 * once, sizes the columns and keeps each cell's kind and value in arrays indexed by row and
 * column. The second writes the heading row and then each row in order, as the workbook's
 * constant-memory mode needs. The workbook goes to a ".part" file, which is renamed onto the path
 * only when complete; a stop from the progress callback or a write error removes it.
 * CreateFieldDefFile writes one tab-separated line per column: the name, the type name and the
 * length.
 */
#include "spreadsheet.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <xlsxwriter.h>

#include "data/database.h"

namespace tovak {

namespace {

// A list shows numbers grouped ("1,234") and dates as dd/MM/yyyy: the cell gets the value.
enum class Kind : unsigned char { Empty, Text, Number, Date, DateTime };

// A date and time kept in a double as yyyyMMddHHmmss, exactly.
double packedTime(const lxw_datetime& t)
{
    // Each field takes two decimal digits and the year takes the rest, so hour 14, minute 7 and
    // second 9 end the number in 140709. The 14 digits stay well below 2^53, so the double holds
    // them exactly.
    return ((((double(t.year) * 100 + t.month) * 100 + t.day) * 100 + t.hour) * 100 + t.min) * 100 +
           t.sec;
}

lxw_datetime unpackedTime(double packed)
{
    // Each call returns the lowest two digits and drops them from packed.
    auto part = [&packed](int size) {
        const double rest = std::fmod(packed, size);
        packed = std::floor(packed / size);
        return int(rest);
    };
    // The declarators are initialised in order, so the seconds come off first and each later call
    // takes the next two digits up. What is left in packed is the year.
    const int second = part(100), minute = part(100), hour = part(100), day = part(100),
              month = part(100);
    return {int(packed), month, day, hour, minute, double(second)};
}

// A figure as a right-aligned column shows it.
bool readNumber(const QString& text, double* number)
{
    // The English locale reads grouped figures, so "1,234.50" gives 1234.5.
    static const QLocale english(QLocale::English);
    bool ok = false;
    *number = english.toDouble(text, &ok);
    return ok;
}

// dd/MM/yyyy, or dd/MM/yyyy HH:mm:ss, read by hand: a long list has one in every row.
bool readDate(const QString& t, lxw_datetime* when)
{
    const qsizetype size = t.size();
    // Only the two exact lengths can match either form, so most text is turned away before any
    // character is looked at.
    if (size != 10 && size != 19)
        return false;
    auto digits = [&t](qsizetype from, int count, int* value) {
        int v = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *value = v;
        return true;
    };
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    // QDate::isValid turns away impossible days such as 31/02, which the digit checks alone would
    // let through.
    if (!digits(0, 2, &day) || t.at(2) != u'/' || !digits(3, 2, &month) || t.at(5) != u'/' ||
        !digits(6, 4, &year) || !QDate::isValid(year, month, day))
        return false;
    // digits accepts any two digits, so the time ranges are checked separately.
    if (size == 19 &&
        (t.at(10) != u' ' || !digits(11, 2, &hour) || t.at(13) != u':' || !digits(14, 2, &minute) ||
         t.at(16) != u':' || !digits(17, 2, &second) || hour > 23 || minute > 59 || second > 59))
        return false;
    *when = {year, month, day, hour, minute, double(second)};
    return true;
}

Kind kindOf(const QString& text, bool rightAligned, double* number, lxw_datetime* when)
{
    // Only right-aligned cells are tried as numbers, so a left-aligned code such as "00123" stays
    // text.
    if (rightAligned && readNumber(text, number))
        return Kind::Number;
    if (readDate(text, when))
        return text.size() > 10 ? Kind::DateTime : Kind::Date;
    return Kind::Text;
}

// A cell holds at most 32,767 characters: a longer text is shortened with a visible mark
// rather than left out.
QString cellText(const QString& text)
{
    constexpr qsizetype kMax = 32767;
    static const QString mark = QStringLiteral(" [...shortened]");
    // A 40,000-character text keeps its first 32,752 characters, and the 15-character mark brings
    // it back to exactly 32,767.
    if (text.size() <= kMax)
        return text;
    return text.left(kMax - mark.size()) + mark;
}

}  // namespace

Outcome CreateFieldDefFile(const RowSet& rows, const QString& path)
{
    // QSaveFile replaces the file only on commit, so a failure leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    for (int c = 0; c < rows.columnCount(); ++c)
        file.write((rows.columnName(c) + QLatin1Char('\t') + rows.columnTypeName(c) +
                    QLatin1Char('\t') + QString::number(rows.columnLength(c)) + QLatin1Char('\n'))
                       .toUtf8());
    if (!file.commit())
        return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return Outcome::done();
}

Outcome WriteSpreadsheet(const QAbstractItemModel& model, const QString& path,
                         const std::function<bool(int, int)>& progress)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    auto text = [&model](int r, int c) { return model.index(r, c).data().toString(); };
    auto rightAligned = [&model](int r, int c) {
        const QVariant a = model.index(r, c).data(Qt::TextAlignmentRole);
        // A cell counts as right-aligned only when the model gives an alignment that includes
        // AlignRight.
        return a.isValid() && (Qt::Alignment(a.toInt()) & Qt::AlignRight);
    };

    // Widths and number formats first: rows are written once, in order, with the workbook
    // in constant memory. A column of numbers gets one format: with decimals when any of
    // its numbers has them.
    std::vector<int> widths(static_cast<size_t>(columns), 8);
    // One flag per column, set once any number in it has a fraction.
    std::vector<bool> decimals(static_cast<size_t>(columns), false);
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = std::max(
            widths[size_t(c)], int(model.headerData(c, Qt::Horizontal).toString().size()) + 2);
    // Each cell is read and told apart once; the rows pass keeps its kind and value, so the
    // writing pass reads only the texts again.
    const size_t cells = size_t(rows) * size_t(columns);
    // Row-major, rows × columns entries, so the memory grows with the size of the model.
    std::vector<Kind> kinds(cells, Kind::Text);
    std::vector<double> values(cells, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QString t = text(r, c);
            // Each text adds two characters of room, and no column grows past 60.
            widths[size_t(c)] = std::min(60, std::max(widths[size_t(c)], int(t.size()) + 2));
            const size_t at = size_t(r) * size_t(columns) + size_t(c);
            if (t.isEmpty()) {
                kinds[at] = Kind::Empty;
                continue;
            }
            lxw_datetime when{};
            kinds[at] = kindOf(t, rightAligned(r, c), &values[at], &when);
            if (kinds[at] == Kind::Number && !decimals[size_t(c)] &&
                values[at] != std::floor(values[at]))
                decimals[size_t(c)] = true;
            if (kinds[at] == Kind::Date || kinds[at] == Kind::DateTime)
                values[at] = packedTime(when);
        }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Written under a temporary name and put in place when complete.
    const QString partial = path + QStringLiteral(".part");
    // A leftover ".part" file from an earlier run is removed first.
    QFile::remove(partial);
    const QByteArray file = partial.toLocal8Bit();
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return Outcome::failed(QStringLiteral("The spreadsheet %1 cannot be created.").arg(path));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    auto format = [book](const char* numbers, bool bold) {
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, "Tahoma");
        format_set_font_size(f, 9);
        format_set_align(f, LXW_ALIGN_LEFT);
        if (numbers)
            format_set_num_format(f, numbers);
        if (bold) {
            format_set_bold(f);
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xC0C0FF);  // the colour value 16761024, blue first
        }
        return f;
    };
    lxw_format* heading = format(nullptr, true);
    lxw_format* plain = format(nullptr, false);
    lxw_format* whole = format("#,##0", false);
    lxw_format* fraction = format("#,##0.00", false);
    lxw_format* date = format("dd/mm/yyyy", false);
    lxw_format* dateTime = format("dd/mm/yyyy hh:mm:ss", false);
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)], plain);

    // The header stays in sight, filters the list and heads every printed page.
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);
    if (columns > 0)
        worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows), lxw_col_t(columns - 1));
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c),
                               model.headerData(c, Qt::Horizontal).toString().toUtf8().constData(),
                               heading);
    for (int r = 0; r < rows; ++r) {
        // Data rows start below the heading row.
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const size_t at = size_t(r) * size_t(columns) + size_t(c);
            switch (kinds[at]) {
            case Kind::Empty:
                // Empty cells are left unwritten.
                break;
            case Kind::Number:
                worksheet_write_number(sheet, row, lxw_col_t(c), values[at],
                                       decimals[size_t(c)] ? fraction : whole);
                break;
            case Kind::Date:
            case Kind::DateTime: {
                lxw_datetime when = unpackedTime(values[at]);
                worksheet_write_datetime(sheet, row, lxw_col_t(c), &when,
                                         kinds[at] == Kind::DateTime ? dateTime : date);
                break;
            }
            case Kind::Text:
                worksheet_write_string(sheet, row, lxw_col_t(c),
                                       cellText(text(r, c)).toUtf8().constData(), plain);
                break;
            }
        }
        // Called every 1,000 rows and after the last one, so 2,500 rows report 1,000, 2,000 and
        // 2,500. A false return stops the export.
        if (progress && (r % 1000 == 999 || r == rows - 1) && !progress(r + 1, rows)) {
            // The workbook is closed to release it before its partial file is removed.
            workbook_close(book);
            QFile::remove(partial);
            return Outcome::refusedWith(QStringLiteral("The export was stopped."));
        }
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(partial);
        return Outcome::failed(QStringLiteral("The spreadsheet %1 could not be written: %2")
                                   .arg(path, QString::fromLatin1(lxw_strerror(error))));
    }
    // When std::rename fails, the file already at path is removed and the move is tried again
    // through QFile. The partial file is removed only when both attempts fail.
    if (std::rename(file.constData(), path.toLocal8Bit().constData()) != 0 &&
        !(QFile::remove(path) && QFile::rename(partial, path))) {
        QFile::remove(partial);
        return Outcome::failed(
            QStringLiteral("The spreadsheet %1 could not be put in place.").arg(path));
    }
    return Outcome::done();
}

}  // namespace tovak

#pragma once
// The counting rules of the statistics windows: calls per staff member, per
// customer and per problem type, in the states "1" to "5" (a call carried over,
// "6", never counts), with the shares, success rates and star ratings the
// windows show.
//
// The counts come from one pass over the calls each: the calls not carried
// over read in the order they are stored (no sorting in the database; the
// customer summary reads them in parts by their numbers, on two attachments
// at once, while it reads the customers and sorts them itself), each counted
// under the text of the column that ties it to a row (the staff names sent,
// the customer code, the problem) and its state. The rows are then credited
// here, by the same tests the database would make for each row on its own:
//   - a staff member is credited with every call whose SERVIS_ELAMANI is LIKE
//     '%' + name + '%' (so a name that is part of another name is credited
//     with that one's calls too, and the wildcards % and _ in a name keep
//     their meaning);
//   - a customer with every call whose CARI_KODU equals its code, a problem
//     with every call whose SORUN equals its text; equal as the database
//     compares text: blanks at the end do not count.
// Nothing here touches a window; the Run* functions run the statements on the
// data module's datasets.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class TDataSet;

namespace statrules {

// Calls per counted state: [0] is "1" (Bekliyor) ... [4] is "5" (Servisde).
struct StateCounts
{
    std::array<qint64, 5> n{};

    // The count of a state "1".."5"; 0 for any other text.
    qint64 of(const QString& durum) const;
    qint64& at(int state) { return n[static_cast<size_t>(state - 1)]; }
    qint64 at(int state) const { return n[static_cast<size_t>(state - 1)]; }
    // "1" to "5" together.
    qint64 total() const;
    StateCounts& operator+=(const StateCounts& other);
    friend bool operator==(const StateCounts&, const StateCounts&) = default;
};

// The counted state of a stored DURUM, 1..5; nothing for "6", NULL and any
// other text.
std::optional<int> CountedState(const QString& durum);

// The calls of one text of the column that ties them to a row (isNull when
// the column is NULL): how many in each counted state, and how many in any
// other state (an unknown code), which count only in totals.
struct TextCounts
{
    QString text;
    bool isNull = false;
    StateCounts counts;
    qint64 other = 0;
    qint64 all() const { return counts.total() + other; }
};

// ----------------------------------------------------------------- figures

// The stars of a row: 0 for no call; otherwise 1 up to and including the step
// S (a fifth of all calls), 2 above S up to 2S, ... 5 above 4S. Compared in
// floating point.
int StarRating(qint64 total, double step);
// S = all / 5.
double RatingStep(qint64 all);
// The share of part in all, in percent, computed as part / (all / 100); 0
// when there is no call at all.
double Percent(qint64 part, qint64 all);
// A number in the shortest general decimal form with up to 15 significant
// digits and a comma before the decimals ("33,3333333333333", "12,5", "100";
// values below 0,0001 as "3,33333333333333E-5"). Never "NaN" or "inf": an
// undefined value is "0".
QString DecimalText(double value);
// A whole number with dots grouping thousands: "1.234".
QString ThousandsText(qint64 value);
// The overall success: "% " and the percentage with thousands dots and two
// decimals ("% 45,67"); "% 0" when there is no base.
QString OverallSuccessText(qint64 completed, qint64 base);

// The text LIKE pattern matching of the database: % any run of characters, _
// exactly one, every other character itself (letter case counts).
bool SqlLike(const QString& value, const QString& pattern);
// "%" + name + "%".
QString ContainsPattern(const QString& name);
// The text as the database compares it for equality: without blanks at the end.
QString CompareKey(const QString& text);

// Reports progress: the share of the work done, from 0 to 1.
using Progress = std::function<void(double done)>;

// -------------------------------------------------------------- personnel

struct PersonnelRow
{
    QString name;
    StateCounts counts;
    double percent = 0; // share of all calls
    int rating = 0;
};

struct PersonnelSummary
{
    qint64 all = 0; // every call not carried over
    QVector<PersonnelRow> rows;
    StateCounts sums; // the footer: the rows' counts added up
};

// One row per staff name, in the given order, from the calls counted by their
// staff text exactly as stored.
PersonnelSummary SummarizePersonnel(const QStringList& staff, const QVector<TextCounts>& calls,
                                    const Progress& progress = {});

// --------------------------------------------------------------- customers

struct CustomerRow
{
    QString name;
    StateCounts counts;
    int rating = 0;
};

struct CustomerSummary
{
    qint64 all = 0;
    QVector<CustomerRow> rows;
};

// The customers as the summary reads them: the columns it needs, in the
// order the rows are stored (the database does not sort them).
QString CustomerListSql();
// One row per customer, in the given order: names[i] the customer's name,
// callsOf[i] the calls of its code, all the calls of every code.
CustomerSummary SummarizeCustomers(const QVector<QString>& names, const QVector<StateCounts>& callsOf, qint64 all,
                                   const Progress& progress = {});

// ---------------------------------------------------------------- problems

struct ProblemRow
{
    QString problem;
    qint64 counted = 0; // T: neither carried over nor in service
    StateCounts counts;
    double success = 0; // completed among T, in percent; 0 when T is 0
    QString successText;
};

struct ProblemSummary
{
    QVector<ProblemRow> rows;
    qint64 base = 0;      // B: calls neither carried over nor cancelled
    qint64 completed = 0; // K: calls in state "3"
    QString overallText;  // "% 45,67"
};

// One row per problem, in the given order, from the calls counted by their
// problem text exactly as stored.
ProblemSummary SummarizeProblems(const QStringList& problems, const QVector<TextCounts>& calls,
                                 const Progress& progress = {});

// ------------------------------------------------------------------ details

// The detail lists: the calls of a staff member within a date range (dates as
// "dd.mm.yyyy"), and every call of a customer; neither lists carried-over calls.
QString PersonnelDetailSql(const QString& staffName, const QString& fromDate, const QString& toDate);
QString CustomerDetailSql(const QString& customerCode);
// The states of the rows of a dataset (its DURUM column) counted.
StateCounts CountStates(const TDataSet* dataSet);

// ----------------------------------------------- on the data module's datasets

// The counting pass over the calls not carried over: the column's text, the
// state and the call's number, in the order the calls are stored.
QString CallScanSql(const QString& column);
// Runs the pass on the data module's transaction and counts the calls by the
// column's exact text (NULL apart) and their state. progress follows the
// calls' numbers as they are read.
QVector<TextCounts> CountCalls(const QString& column, const Progress& progress = {});

// The summaries as the windows make them: the staff from ElamanTB (in the
// order of its index), the customers in the order of the customer table's
// index, the problems from SorunTB, the calls in one pass (CountCalls). The
// datasets are closed afterwards. started tells the number of rows to come,
// before they are counted; progress runs to nine tenths while the calls are
// read, then on to the end while the rows are made.
PersonnelSummary RunPersonnelSummary(const std::function<void(int rows)>& started = {}, const Progress& progress = {});
// The customer summary reads the calls in parts of about callsPerPart call
// numbers each, on two attachments at once when there is more than one part.
CustomerSummary RunCustomerSummary(const std::function<void(int rows)>& started = {}, const Progress& progress = {},
                                   qint64 callsPerPart = 20000);
// The statements of those parts, as the summary would run them now.
QStringList CustomerCallSql(qint64 callsPerPart = 20000);
ProblemSummary RunProblemSummary(const std::function<void(int rows)>& started = {}, const Progress& progress = {});

} // namespace statrules

#pragma once
// What the benchmarks share: medians of timed runs taken in turns with their
// baseline (the bare statements of the same rows), nanosecond clocks, the
// printed figure line, and large synthetic databases made once.
#include <QString>

#include <functional>
#include <vector>

namespace fb {
class Transaction;
}
class QLineEdit;

double Median(std::vector<double> values);
// Milliseconds of one run of f, from a nanosecond clock.
double TimeMs(const std::function<void()>& f);
// The median of several runs, in milliseconds.
double MedianMs(const std::function<void()>& f, int runs = 5);
// Nanoseconds on the monotonic clock: the same clock in every process of the
// machine, so that a time taken in one can be compared with one in another.
qint64 MonotonicNs();

// The measured work and its baseline run in turns (baseline, measured,
// baseline, ...), `runs` times each, so that both meet the same load of the
// machine; the medians in milliseconds.
struct Turns
{
    double measured = 0;
    double baseline = 0;
};
Turns Alternate(const std::function<void()>& measured, const std::function<void()>& baseline, int runs = 7);

// Every row and column of the statement fetched, nothing kept.
void BareRead(fb::Transaction& tr, const QString& sql);
// The first `rows` rows of the statement fetched: the bare work of one screen.
void BareFirst(fb::Transaction& tr, const QString& sql, int rows);

// "what  12.345 ms   bare 5.678 ms   ratio 2.18   (goal)"
void PrintFigure(const QString& what, double ms, double baseMs, const QString& goal);
// The machine's load average now, as uptime prints it.
QString LoadAverage();
// Resident memory of this process, in megabytes.
double ResidentMb();

// Keystroke times of typing a text into an input, as the keyboard sends it,
// each with everything it sets off processed: over several runs (the input
// emptied before each), the median key, the slowest key and the median of the
// last key.
struct TypedTimes
{
    double median = 0, worst = 0, last = 0;
};
TypedTimes TypeIntoInput(QLineEdit* input, const QString& text, int runs = 5);
// One keystroke sent to the input as the keyboard sends it; its milliseconds
// until the window is free again.
double Keystroke(QLineEdit* input, const QString& text);

// Creates PATH with the database tool's synthetic set; false when it failed.
bool MakeSyntheticDatabase(const QString& path, int customers, int calls, int requests);
// The synthetic database of these sizes: with the environment variable
// KOVANET_BENCH_DIR set, made there once and used again by every later
// benchmark (a million customers take minutes to make); otherwise made in
// the folder `scratch`. Empty when it could not be made.
QString SyntheticDatabase(const QString& scratch, int customers, int calls, int requests);

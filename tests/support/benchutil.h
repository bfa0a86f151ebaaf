#pragma once
// What the benchmarks share: medians of timed runs, the bare read that serves
// as their baseline, the printed figure line, and a large synthetic database.
#include <QString>

#include <functional>
#include <vector>

namespace fb {
class Transaction;
}

double Median(std::vector<double> values);
// Milliseconds of one run of f.
double TimeMs(const std::function<void()>& f);
// The median of several runs, in milliseconds.
double MedianMs(const std::function<void()>& f, int runs = 5);
// Every row and column of the statement fetched, nothing kept.
void BareRead(fb::Transaction& tr, const QString& sql);
// "what  12.34 ms   bare 5.67 ms   ratio 2.18   (goal)"
void PrintFigure(const QString& what, double ms, double baseMs, const QString& goal);
class QLineEdit;

// Keystroke times of typing a text into an input, as the keyboard sends it,
// each with everything it sets off processed: over several runs (the input
// emptied before each), the median key, the slowest key and the median of the
// last key.
struct TypedTimes
{
    double median = 0, worst = 0, last = 0;
};
TypedTimes TypeIntoInput(QLineEdit* input, const QString& text, int runs = 5);

// Creates PATH with the database tool's synthetic set; false when it failed.
bool MakeSyntheticDatabase(const QString& path, int customers, int calls, int requests);

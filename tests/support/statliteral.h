#pragma once
// The statistics counted the slow way, one statement per staff member, customer
// or problem and state, exactly as the reports were first written: the
// yardstick against which the grouped counts are tested and measured.
#include "reports/statrules.h"

namespace fb {
class Transaction;
}

namespace literal {

// Runs each count as a statement of its own (prepared, run, read, dropped) and
// counts the statements.
class Counter
{
public:
    explicit Counter(fb::Transaction& tr) : tr_(tr) {}
    qint64 count(const QString& sql);
    // Every row of a select, its columns as values.
    QVector<QVector<QVariant>> rows(const QString& sql);
    qint64 statements() const { return statements_; }

private:
    fb::Transaction& tr_;
    qint64 statements_ = 0;
};

// The staff in the order of PERSONEL_IDX1, five counts each.
statrules::PersonnelSummary Personnel(Counter& c);
// The customers in the order of CARI_IDX1, five counts each; only the first
// limit customers when limit is not negative (a sample), the total A over
// every call as always.
statrules::CustomerSummary Customers(Counter& c, int limit = -1);
// The problems in the order of SORUN_IDX1: T and the states "1", "2", "4",
// "3" each (the state "5" is not counted), then B and K.
statrules::ProblemSummary Problems(Counter& c);

} // namespace literal

/*
 * Counts rows of SERVIS one SQL statement at a time through Counter, which prepares, runs and
 * reads each statement on the caller's transaction and keeps a tally of the statements run.
 * Personnel, Customers and Problems each first read their list of names, then count the SERVIS
 * rows whose DURUM is not "6". They then run one COUNT per listed row and state, and fill the
 * statrules summaries with the counts, percents and ratings. The number of statements therefore
 * grows with rows times states, and statements() reports it.
 */
#include "statliteral.h"

#include "data/dataset.h"
#include "data/fb.h"

namespace literal {

namespace {

QString q(const QString& v)
{
    return QuotedStr(v);
}

} // namespace

qint64 Counter::count(const QString& sql)
{
    fb::Statement st(tr_);
    st.prepare(sql);
    st.execute();
    ++statements_;
    // SELECT COUNT(*) names its result column COUNT. A statement with no such column, or no row,
    // gives 0.
    const int c = st.columnIndex(QStringLiteral("COUNT"));
    return st.fetch() && c >= 0 ? st.value(c).toLongLong() : 0;
}

QVector<QVector<QVariant>> Counter::rows(const QString& sql)
{
    fb::Statement st(tr_);
    st.prepare(sql);
    st.execute();
    ++statements_;
    QVector<QVector<QVariant>> out;
    const int n = static_cast<int>(st.columns().size());
    while (st.fetch()) {
        QVector<QVariant> row;
        for (int i = 0; i < n; ++i)
            row << st.value(i);
        out << row;
    }
    return out;
}

statrules::PersonnelSummary Personnel(Counter& c)
{
    statrules::PersonnelSummary sum;
    const auto staff = c.rows(QStringLiteral("SELECT ELEMAN FROM PERSONEL ORDER BY ELEMAN"));
    // all is the base of every percent and of the rating step below.
    sum.all = c.count(QStringLiteral("SELECT COUNT(*) FROM SERVIS WHERE DURUM<>") + q(QStringLiteral("6")));
    const double s = statrules::RatingStep(sum.all);
    for (const auto& r : staff) {
        statrules::PersonnelRow row;
        row.name = r[0].toString();
        // States 1 to 5 each take a statement of their own. LIKE '%name%' matches every
        // SERVIS_ELAMANI that contains the name anywhere, so a name AL also matches the rows of
        // ALI.
        for (int state = 1; state <= 5; ++state)
            row.counts.at(state) = c.count(QStringLiteral("SELECT COUNT(*) FROM SERVIS WHERE DURUM=") +
                                           q(QString::number(state)) + QStringLiteral(" AND SERVIS_ELAMANI LIKE ") +
                                           q(QStringLiteral("%") + row.name + QStringLiteral("%")));
        row.percent = statrules::Percent(row.counts.total(), sum.all);
        row.rating = statrules::StarRating(row.counts.total(), s);
        sum.sums += row.counts;
        sum.rows << row;
    }
    return sum;
}

statrules::CustomerSummary Customers(Counter& c, int limit)
{
    statrules::CustomerSummary sum;
    c.count(QStringLiteral("SELECT COUNT(*) FROM CARI"));
    const auto customers = c.rows(QStringLiteral("SELECT CARI_KODU, ADI, SOYADI FROM CARI ORDER BY ADI, SOYADI"));
    sum.all = c.count(QStringLiteral("SELECT COUNT(*) FROM SERVIS WHERE DURUM<>") + q(QStringLiteral("6")));
    const double s = statrules::RatingStep(sum.all);
    int done = 0;
    for (const auto& r : customers) {
        // done++ >= limit: with limit 2, customers 0 and 1 are counted and the third stops the
        // loop. Limit 0 counts nobody, and any negative limit counts everybody.
        if (limit >= 0 && done++ >= limit)
            break;
        statrules::CustomerRow row;
        // The shown name joins ADI and SOYADI with one space.
        row.name = r[1].toString() + QLatin1Char(' ') + r[2].toString();
        // Unlike the staff, a customer's rows are matched by exact CARI_KODU.
        for (int state = 1; state <= 5; ++state)
            row.counts.at(state) =
                c.count(QStringLiteral("SELECT COUNT(*) FROM SERVIS WHERE DURUM=") + q(QString::number(state)) +
                        QStringLiteral(" AND CARI_KODU=") + q(r[0].toString()));
        row.rating = statrules::StarRating(row.counts.total(), s);
        sum.rows << row;
    }
    return sum;
}

statrules::ProblemSummary Problems(Counter& c)
{
    statrules::ProblemSummary sum;
    const auto problems = c.rows(QStringLiteral("SELECT SORUN FROM SORUN ORDER BY SORUN"));
    for (const auto& r : problems) {
        statrules::ProblemRow row;
        row.problem = r[0].toString();
        const QString where = QStringLiteral("SELECT COUNT(*) FROM SERVIS WHERE SORUN=") + q(row.problem);
        // counted leaves out DURUM "6" and "5", so it is the base of the success percent.
        row.counted = c.count(where + QStringLiteral(" and DURUM<>") + q(QStringLiteral("6")) +
                              QStringLiteral(" and DURUM <>") + q(QStringLiteral("5")));
        // The four states are counted in this order, one statement each, and the order is kept as
        // it is.
        for (int state : {1, 2, 4, 3})
            row.counts.at(state) = c.count(where + QStringLiteral(" and DURUM=") + q(QString::number(state)));
        // success is state 3's share of counted in percent: 3 of 12 gives 3 / 0.12 = 25. A problem
        // with nothing counted gets 0 and the text "0" without a division.
        row.success = row.counted > 0 ? row.counts.at(3) / (row.counted / 100.0) : 0.0;
        row.successText = row.counted > 0 ? statrules::DecimalText(row.success) : QStringLiteral("0");
        sum.rows << row;
    }
    // The overall figures use another base, leaving out "6" and "2", and compare it with the state
    // "3" rows over all problems.
    sum.base = c.count(QStringLiteral("SELECT COUNT(*) FROM SERVIS WHERE DURUM<>") + q(QStringLiteral("6")) +
                       QStringLiteral(" and DURUM<>") + q(QStringLiteral("2")));
    sum.completed = c.count(QStringLiteral("SELECT COUNT(*) FROM SERVIS WHERE DURUM='3'"));
    sum.overallText = statrules::OverallSuccessText(sum.completed, sum.base);
    return sum;
}

} // namespace literal

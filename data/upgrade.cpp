#include "data/upgrade.h"

#include "data/dbcreate.h"
#include "data/fb.h"

#include <QStringList>

#include <vector>

namespace dbupgrade {

namespace {

// One step: the statements that bring form `to - 1` to form `to`, in the
// syntax of schema.sql (SET TERM for procedural blocks).
struct Step
{
    int to;
    QString script;
};

// Form 2: row versions (DEGISIM_NO from GEN_DEGISIM at every insert and
// update) and the log of deleted rows, SILINEN_KAYIT (see schema.sql). Rows
// already there keep a null number until they next change.
QString RowVersionStep()
{
    static const QStringList tables = {QStringLiteral("CARI"),  QStringLiteral("PERSONEL"), QStringLiteral("SORUN"),
                                       QStringLiteral("SONUC"), QStringLiteral("SERVIS"),   QStringLiteral("TEKNIK")};
    QString script = QStringLiteral("CREATE GENERATOR GEN_DEGISIM;\n"
                                    "CREATE GENERATOR GEN_SILINEN_SINIR;\n"
                                    "CREATE TABLE SILINEN_KAYIT (\n"
                                    "  TABLO                VARCHAR(31) NOT NULL,\n"
                                    "  OTOMATIK             INTEGER NOT NULL,\n"
                                    "  DEGISIM_NO           INTEGER NOT NULL\n"
                                    ");\n"
                                    "CREATE INDEX SILINEN_KAYIT_DEGISIM ON SILINEN_KAYIT (DEGISIM_NO);\n");
    for (const QString& t : tables)
        script += QStringLiteral("ALTER TABLE %1 ADD DEGISIM_NO INTEGER;\n"
                                 "CREATE INDEX %1_DEGISIM ON %1 (DEGISIM_NO);\n")
                      .arg(t);
    script += QStringLiteral("SET TERM ^ ;\n");
    for (const QString& t : tables)
        script += QStringLiteral("CREATE TRIGGER %1_BIU FOR %1 ACTIVE BEFORE INSERT OR UPDATE POSITION 1 AS\n"
                                 "BEGIN\n"
                                 "  NEW.DEGISIM_NO = GEN_ID(GEN_DEGISIM, 1);\n"
                                 "END^\n"
                                 "CREATE TRIGGER %1_AD FOR %1 ACTIVE AFTER DELETE POSITION 1 AS\n"
                                 "BEGIN\n"
                                 "  INSERT INTO SILINEN_KAYIT (TABLO, OTOMATIK, DEGISIM_NO) VALUES ('%1', "
                                 "OLD.OTOMATIK, GEN_ID(GEN_DEGISIM, 1));\n"
                                 "END^\n")
                      .arg(t);
    script += QStringLiteral("CREATE TRIGGER SILINEN_KAYIT_AI FOR SILINEN_KAYIT ACTIVE AFTER INSERT POSITION 0 AS\n"
                             "DECLARE VARIABLE SINIR INTEGER;\n"
                             "DECLARE VARIABLE X INTEGER;\n"
                             "BEGIN\n"
                             "  SINIR = NEW.DEGISIM_NO - 1000000;\n"
                             "  IF (SINIR > GEN_ID(GEN_SILINEN_SINIR, 0)) THEN\n"
                             "  BEGIN\n"
                             "    X = GEN_ID(GEN_SILINEN_SINIR, SINIR - GEN_ID(GEN_SILINEN_SINIR, 0));\n"
                             "    BEGIN\n"
                             "      IN AUTONOMOUS TRANSACTION DO\n"
                             "        DELETE FROM SILINEN_KAYIT WHERE DEGISIM_NO <= :SINIR;\n"
                             "      WHEN ANY DO\n"
                             "      BEGIN\n"
                             "      END\n"
                             "    END\n"
                             "  END\n"
                             "END^\n"
                             "SET TERM ; ^\n");
    return script;
}

// Form 3: list orders that end with OTOMATIK, each with a descending twin,
// and the request search's indexes.
const char* const kListOrderStep = R"(DROP INDEX CARI_IDX1;
CREATE INDEX CARI_IDX1 ON CARI (ADI, SOYADI, OTOMATIK);
DROP INDEX CARI_SOYADI;
CREATE INDEX CARI_SOYADI ON CARI (SOYADI, OTOMATIK);
DROP INDEX CARI_TELEFON;
CREATE INDEX CARI_TELEFON ON CARI (TELEFON, OTOMATIK);
CREATE INDEX CARI_KODU_SIRA ON CARI (CARI_KODU, OTOMATIK);
CREATE DESCENDING INDEX CARI_IDX1_TERS ON CARI (ADI, SOYADI, OTOMATIK);
CREATE DESCENDING INDEX CARI_SOYADI_TERS ON CARI (SOYADI, OTOMATIK);
CREATE DESCENDING INDEX CARI_TELEFON_TERS ON CARI (TELEFON, OTOMATIK);
CREATE DESCENDING INDEX CARI_KODU_TERS ON CARI (CARI_KODU, OTOMATIK);
CREATE DESCENDING INDEX TEKNIK_TERS ON TEKNIK (OTOMATIK);
CREATE INDEX TEKNIK_ADI ON TEKNIK (ADI);
CREATE INDEX TEKNIK_SOYADI ON TEKNIK (SOYADI);
CREATE INDEX TEKNIK_TELEFON ON TEKNIK (TELEFON);
)";

// Form 4: the name columns in the Turkish alphabetical order (domains ISIM50
// and ISIM30 of schema.sql). The database rebuilds the indexes over them.
const char* const kTurkishNamesStep = R"(CREATE DOMAIN ISIM50 AS VARCHAR(50) CHARACTER SET WIN1254 COLLATE PXW_TURK;
CREATE DOMAIN ISIM30 AS VARCHAR(30) CHARACTER SET WIN1254 COLLATE PXW_TURK;
ALTER TABLE CARI ALTER COLUMN ADI TYPE ISIM50;
ALTER TABLE CARI ALTER COLUMN SOYADI TYPE ISIM30;
ALTER TABLE PERSONEL ALTER COLUMN ELEMAN TYPE ISIM30;
ALTER TABLE SORUN ALTER COLUMN SORUN TYPE ISIM30;
ALTER TABLE SONUC ALTER COLUMN SONUC TYPE ISIM30;
)";

// Form 5: the shop's own details (table FIRMA of schema.sql).
const char* const kShopDetailsStep = R"(CREATE TABLE FIRMA (
  OTOMATIK             INTEGER NOT NULL,
  ADI                  VARCHAR(100),
  ADRES                VARCHAR(250),
  TELEFON              VARCHAR(50),
  VERGI_DAIRESI        VARCHAR(50),
  VERGI_NO             VARCHAR(20),
  LOGO                 BLOB SUB_TYPE 1 SEGMENT SIZE 80,
  CONSTRAINT PK_FIRMA PRIMARY KEY (OTOMATIK)
);
)";

// Form 6: the free report's first order, read from the index a screen at a
// time.
const char* const kReportOrderStep = R"(CREATE INDEX TEKNIK_DURUMU ON TEKNIK (DURUMU, OTOMATIK);
)";

// Append new steps at the end, each raising the form by one.
const std::vector<Step>& Steps()
{
    static const std::vector<Step> steps = {{2, RowVersionStep()},
                                            {3, QString::fromLatin1(kListOrderStep)},
                                            {4, QString::fromUtf8(kTurkishNamesStep)},
                                            {5, QString::fromLatin1(kShopDetailsStep)},
                                            {6, QString::fromLatin1(kReportOrderStep)}};
    return steps;
}

bool HasVersionTable(fb::Transaction& tr)
{
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'KOVANET_SURUM'"));
    st.execute();
    return st.fetch() && st.value(0).toInt() > 0;
}

int ReadVersion(fb::Transaction& tr)
{
    if (!HasVersionTable(tr))
        return 1;
    fb::Statement st(tr);
    st.prepare(QStringLiteral("SELECT MAX(SURUM) FROM KOVANET_SURUM"));
    st.execute();
    if (!st.fetch() || st.isNull(0))
        return 1;
    return st.value(0).toInt();
}

} // namespace

int ExpectedVersion()
{
    return Steps().empty() ? 1 : Steps().back().to;
}

int VersionOf(fb::Connection& connection)
{
    fb::Transaction tr(connection);
    const int version = ReadVersion(tr);
    tr.commit();
    return version;
}

void Upgrade(fb::Connection& connection)
{
    fb::Transaction tr(connection);
    const int from = ReadVersion(tr);
    if (from > ExpectedVersion()) {
        tr.rollback();
        throw Error(QStringLiteral("Veritabanı bu programdan daha yeni bir sürüme ait (biçim %1, program biçim %2 "
                                   "bekliyor). Lütfen programın yeni sürümünü kurun.")
                        .arg(from)
                        .arg(ExpectedVersion()));
    }
    if (from == ExpectedVersion() && HasVersionTable(tr)) {
        tr.commit();
        return;
    }
    try {
        if (!HasVersionTable(tr)) {
            // An empty table still reads as form 1, so this part may be kept
            // even when a step below fails; a table made in a transaction takes
            // rows only after a commit.
            fb::Statement::executeImmediate(tr, QStringLiteral("CREATE TABLE KOVANET_SURUM (SURUM INTEGER NOT NULL)"));
            tr.commitRetaining();
        }
        for (const Step& step : Steps()) {
            if (step.to <= from)
                continue;
            for (const QString& statement : dbcreate::SplitScript(step.script))
                fb::Statement::executeImmediate(tr, statement);
        }
        fb::Statement::executeImmediate(tr, QStringLiteral("DELETE FROM KOVANET_SURUM"));
        fb::Statement::executeImmediate(
            tr, QStringLiteral("INSERT INTO KOVANET_SURUM (SURUM) VALUES (%1)").arg(ExpectedVersion()));
        tr.commit();
    } catch (const fb::Error& e) {
        tr.rollback();
        throw Error(QStringLiteral("Veritabanı bu sürüme yükseltilemedi; hiçbir şey değiştirilmedi.\n") + e.message(),
                    e.sqlCode(), e.gdsCode());
    }
}

} // namespace dbupgrade

/*
 * Builds the data module: one database object, one transaction shared by every table and query, a
 * change-event listener, and one data source per dataset, all given object names so that windows
 * can find them by name. After each post or delete, a table's hook commits with a retaining
 * commit, except while RunAsUnit is running; RunAsUnit nests savepoints and commits once at the
 * outermost level. After connecting, the database is upgraded and the six change events are
 * registered. An alert refreshes the matching table and, for two of the tables, puts the cursor
 * back on the row it was on.
 */
#include "data/dm.h"

#include "data/upgrade.h"

#include <QDebug>

// The destructor sets this back to null only while it still points to the module being destroyed.
TDM* DM = nullptr;

const QStringList kChangeEvents = {QStringLiteral("CARIPOST"),   QStringLiteral("PERSONELPOST"),
                                   QStringLiteral("SORUNPOST"),  QStringLiteral("SONUCPOST"),
                                   QStringLiteral("SERVISPOST"), QStringLiteral("TEKNIKPOST")};

// Replaceable at run time; the default writes the text to the Qt warning output.
std::function<void(const QString&)> TDM::ReportError = [](const QString& text) { qWarning().noquote() << text; };

namespace {

// Every table and query is bound to the same database and transaction, so a save in any of them is
// committed by TeknikTS. The name given here is the object name that DataSetByName looks up.
TIBTable* makeTable(TDM* dm, const QString& name, const QString& table, const QString& index)
{
    auto* t = new TIBTable(name, dm);
    t->Database = dm->TeknikDB;
    t->Transaction = dm->TeknikTS;
    t->TableName = table;
    t->IndexName = index;
    return t;
}

TIBQuery* makeQuery(TDM* dm, const QString& name, const QString& sql)
{
    auto* q = new TIBQuery(name, dm);
    q->Database = dm->TeknikDB;
    q->Transaction = dm->TeknikTS;
    q->SetSQL(sql);
    return q;
}

} // namespace

TDM::TDM(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    TeknikDB = new TIBDatabase(this);
    TeknikDB->setObjectName(QStringLiteral("TeknikDB"));
    TeknikDB->Params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=qelvirnot"),
                        QStringLiteral("lc_ctype=WIN1254")};
    TeknikDB->SQLDialect = 1;
    TeknikTS = new TIBTransaction(TeknikDB, this);
    TeknikTS->setObjectName(QStringLiteral("TeknikTS"));
    // These three names are the engine's transaction options: read-committed, reading the last
    // committed version of a row, and not waiting on locks. They are the same three that
    // fb::Transaction uses in its default mode.
    TeknikTS->Params = {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
    TeknikTS->DefaultActionCommit = true;
    TeknikDB->DefaultTransaction = TeknikTS;
    TeknikDB->AfterConnect = [this] { TeknikDBAfterConnect(); };
    // Events are unregistered before the disconnect, while the connection they were registered on
    // still exists.
    TeknikDB->BeforeDisconnect = [this] { MesajAl->unregisterEvents(); };

    MesajAl = new fb::EventListener(this);
    MesajAl->setObjectName(QStringLiteral("MesajAl"));
    connect(MesajAl, &fb::EventListener::eventAlert, this, &TDM::MesajAlEventAlert);

    CariTb = makeTable(this, QStringLiteral("CariTb"), QStringLiteral("CARI"), QStringLiteral("CARI_IDX1"));
    ElamanTB = makeTable(this, QStringLiteral("ElamanTB"), QStringLiteral("PERSONEL"), QStringLiteral("PERSONEL_IDX1"));
    ElamanTB->FieldList = {QStringLiteral("OTOMATIK"), QStringLiteral("ELEMAN")};
    SorunTB = makeTable(this, QStringLiteral("SorunTB"), QStringLiteral("SORUN"), QStringLiteral("SORUN_IDX1"));
    SorunTB->FieldList = {QStringLiteral("OTOMATIK"), QStringLiteral("SORUN")};
    SonucTB = makeTable(this, QStringLiteral("SonucTB"), QStringLiteral("SONUC"), QStringLiteral("SONUC_IDX1"));
    SonucTB->FieldList = {QStringLiteral("OTOMATIK"), QStringLiteral("SONUC")};
    ServisTB = makeTable(this, QStringLiteral("ServisTB"), QStringLiteral("SERVIS"), QStringLiteral("SERVIS_IDX1"));
    // A second dataset on SERVIS with no index name and a fixed field list, separate from
    // ServisTB.
    Servis1Tb = makeTable(this, QStringLiteral("Servis1Tb"), QStringLiteral("SERVIS"), QString());
    Servis1Tb->FieldList = {QStringLiteral("OTOMATIK"),     QStringLiteral("CARI_ID"),
                            QStringLiteral("CARI_KODU"),    QStringLiteral("ADI"),
                            QStringLiteral("SOYADI"),       QStringLiteral("TELEFON"),
                            QStringLiteral("ADRES"),        QStringLiteral("SERVIS_SAYSIS"),
                            QStringLiteral("SORUN"),        QStringLiteral("SAAT"),
                            QStringLiteral("SONUC"),        QStringLiteral("ACIKLAMA"),
                            QStringLiteral("TARIH"),        QStringLiteral("KAYIT_ZAMANI"),
                            QStringLiteral("DURUM"),        QStringLiteral("SERVIS_ELAMANI"),
                            QStringLiteral("DEVIR_TARIHI"), QStringLiteral("SON_TARIH")};
    TeknikTB = makeTable(this, QStringLiteral("TeknikTB"), QStringLiteral("TEKNIK"), QString());
    // The customer card and the request form show one row at a time from
    // tables that grow without end: they read a screen of rows around the
    // current one in their order (the request form in the order of
    // OTOMATIK), not the whole table.
    CariTb->FetchOnDemand = true;
    TeknikTB->FetchOnDemand = true;

    // All seven tables get both hooks, and both hooks go to TableAfterPost, so a delete is
    // committed the same way as a post.
    for (TIBTable* t : {CariTb, ElamanTB, SorunTB, SonucTB, ServisTB, Servis1Tb, TeknikTB}) {
        t->AfterPost = [this](TDataSet* ds) { TableAfterPost(ds); };
        t->AfterDelete = [this](TDataSet* ds) { TableAfterPost(ds); };
    }

    CariQR = makeQuery(this, QStringLiteral("CariQR"),
                       QStringLiteral("select ADI, CARI_KODU, OTOMATIK, SOYADI, TELEFON from CARI"));
    TeknikQR = makeQuery(this, QStringLiteral("TeknikQR"), QStringLiteral("select * from TEKNIK"));
    ServisQR = makeQuery(this, QStringLiteral("ServisQR"), QStringLiteral("select * from SERVIS"));
    // This query starts with no SQL text.
    CariKodQR = makeQuery(this, QStringLiteral("CariKodQR"), QString());
    // The request search shows the grand total as whole liras.
    TeknikQR->AfterOpen = [](TDataSet* ds) {
        if (TField* f = ds->FindField(QStringLiteral("GENEL_TOPLAM")))
            f->DisplayFormat = QStringLiteral("###,##0 TL");
    };

    CariDS = new TDataSource(QStringLiteral("CariDS"), CariTb, this);
    ElamanDS = new TDataSource(QStringLiteral("ElamanDS"), ElamanTB, this);
    SorunDS = new TDataSource(QStringLiteral("SorunDS"), SorunTB, this);
    SonucDS = new TDataSource(QStringLiteral("SonucDS"), SonucTB, this);
    ServisDS = new TDataSource(QStringLiteral("ServisDS"), ServisTB, this);
    Servis1DS = new TDataSource(QStringLiteral("Servis1DS"), Servis1Tb, this);
    TeknikDS = new TDataSource(QStringLiteral("TeknikDS"), TeknikTB, this);
    CariQRDS = new TDataSource(QStringLiteral("CariQRDS"), CariQR, this);
    TeknikQRDS = new TDataSource(QStringLiteral("TeknikQRDS"), TeknikQR, this);
    ServisQRDS = new TDataSource(QStringLiteral("ServisQRDS"), ServisQR, this);
    CariKodDS = new TDataSource(QStringLiteral("CariKodDS"), CariKodQR, this);

    // This call does nothing; see DataModuleCreate.
    DataModuleCreate();
}

TDM::~TDM()
{
    // Errors from closing are swallowed because a destructor must not throw.
    try {
        TeknikDB->Close();
    } catch (...) {
    }
    if (DM == this)
        DM = nullptr;
}

void TDM::DataModuleCreate()
{
    // Nothing is opened and nothing connects here: start-up names the
    // database and connects.
}

TDataSet* TDM::DataSetByName(const QString& name) const
{
    // Looks only among direct children, by object name. It returns null when no child has that
    // name or when the child is not of the requested type.
    return findChild<TDataSet*>(name, Qt::FindDirectChildrenOnly);
}

TDataSource* TDM::DataSourceByName(const QString& name) const
{
    return findChild<TDataSource*>(name, Qt::FindDirectChildrenOnly);
}

void TDM::TableAfterPost(TDataSet*)
{
    // Inside RunAsUnit the commit waits for the end of the outermost unit, so that the unit's work
    // can still be undone.
    if (unitDepth_ > 0)
        return;
    try {
        // A retaining commit keeps the transaction and the open cursors. A failure is reported
        // through ReportError instead of being thrown, because this runs in a table's post hook.
        TeknikTS->CommitRetaining();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    }
}

void TDM::RunAsUnit(const std::function<void()>& work)
{
    fb::Transaction& tr = TeknikTS->tr();
    // The savepoint name carries the depth, so each nested unit has its own savepoint: the outer
    // one is KOVANET_UNIT_0 and the first inner one KOVANET_UNIT_1.
    const QString savepoint = QStringLiteral("KOVANET_UNIT_%1").arg(unitDepth_);
    fb::Statement::executeImmediate(tr, QStringLiteral("SAVEPOINT ") + savepoint);
    // The depth rises only after the savepoint exists, so a failing SAVEPOINT statement leaves it
    // unchanged.
    ++unitDepth_;
    try {
        work();
    } catch (...) {
        // The depth is lowered before the rollback. A failing rollback is swallowed so that the
        // original error from work is the one that is passed on.
        --unitDepth_;
        try {
            fb::Statement::executeImmediate(tr, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        } catch (...) {
        }
        throw;
    }
    --unitDepth_;
    // Only the outermost unit commits. An inner unit just releases its savepoint, which leaves its
    // work to the outer unit's commit or rollback.
    if (unitDepth_ == 0)
        TeknikTS->CommitRetaining();
    else
        fb::Statement::executeImmediate(tr, QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
}

void TDM::TeknikDBAfterConnect()
{
    // A database of an older program is brought to this program's form first.
    dbupgrade::Upgrade(TeknikDB->connection());
    // Unregistering first keeps a reconnect from registering the events a second time.
    MesajAl->unregisterEvents();
    MesajAl->setEvents(kChangeEvents);
    MesajAl->registerEvents(TeknikDB->connection());
}

void TDM::MesajAlEventAlert(const QString& eventName, int)
{
    // Each event names one table. Only CARIPOST and SERVISPOST also name a key field, which is
    // used to find the current row again after the refresh.
    TIBTable* table = nullptr;
    QString key;
    if (eventName == QLatin1String("CARIPOST")) {
        table = CariTb;
        key = QStringLiteral("CARI_KODU");
    } else if (eventName == QLatin1String("PERSONELPOST")) {
        table = ElamanTB;
    } else if (eventName == QLatin1String("SORUNPOST")) {
        table = SorunTB;
    } else if (eventName == QLatin1String("SONUCPOST")) {
        table = SonucTB;
    } else if (eventName == QLatin1String("SERVISPOST")) {
        table = ServisTB;
        key = QStringLiteral("OTOMATIK");
    } else if (eventName == QLatin1String("TEKNIKPOST")) {
        table = TeknikTB;
    } else {
        return;
    }
    // An inactive table has nothing to refresh. A table being edited is skipped so that the
    // refresh does not disturb unsaved input.
    if (!table->Active() || table->Editing())
        return;
    QString remembered;
    if (!key.isEmpty()) {
        TField* f = table->FindField(key);
        // An empty table has no current row, so there is nothing to remember.
        if (f && table->RecordCount() > 0)
            remembered = f->AsString();
    }
    try {
        // Only the rows that changed are read; the cursor stays on its row.
        table->RefreshChanges();
        // Locate runs only when the refresh left the cursor on a row with a different key value.
        if (!key.isEmpty() && !remembered.isEmpty() && table->FindField(key) &&
            table->FieldByName(key)->AsString() != remembered) {
            // Exact, case-sensitive, whole value; a missing row leaves the
            // cursor where the refresh put it.
            table->Locate(key, remembered);
        }
    } catch (const std::exception& e) {
        // The error is reported instead of thrown, because this runs from the listener's signal.
        ReportError(QString::fromUtf8(e.what()));
    }
}

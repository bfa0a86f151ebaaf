// One workstation of the soak test: the program's own data module and
// windows, offscreen, entering calls, editing customers (the same ones as the
// other workstations), carrying calls over and taking requests in, as fast as
// it can for a while. Every box is answered by a script and read back.
//
//   kovanet-soak-worker DATABASE NAME SECONDS SEED
//
// Output, one line each:
//   READY
//   CALL <marker> <otomatik>        a call saved through the call window
//   REQ <marker> <otomatik>         a request saved through the request form
//   CARRY <otomatik>                a call carried over to today
//   CARRYREFUSED <otomatik>         refused: carried or changed elsewhere
//   EDIT <code> <how>               a customer edit: saved, conflict-kept
//                                   (refused, the edit kept), conflict-lost
//                                   (refused and the edit gone: a fault), busy
//   FAIL <what>                     an unexpected refusal or error
//   FINISHED <ops> <longest save in ms>
// then, after "CHECK" arrives on its input:
//   LIST OK <rows> | LIST DIFF <text>
#include "common/core/utils.h"
#include "common/ui/dbcontrols.h"
#include "common/ui/messages.h"
#include "data/dm.h"
#include "data/fb.h"
#include "masterdata/cariform.h"
#include "requests/sistekform.h"
#include "servicecalls/devir.h"
#include "servicecalls/servisform.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

const QString kChangedElsewhere = QStringLiteral("Bu kayıt siz düzenlerken başka bir bilgisayarda değiştirildi");
const QString kInUse = QStringLiteral("Bu kayıt şu anda başka bir bilgisayarda değiştiriliyor");

class Worker
{
public:
    Worker(const QString& name, quint32 seed) : name_(name), rng_(seed) {}

    void run(int seconds);
    void check();

private:
    void enterCall();
    void editCustomer();
    void carryOver();
    void takeRequest();
    // Clicks the button (its command guarded as in the program) and returns
    // how long the click took; the boxes it showed are in script_.
    qint64 click(QPushButton* b);
    void note(qint64 ns)
    {
        if (ns > longest_)
            longest_ = ns;
    }
    QString boxes() const;
    QString customer() { return QStringLiteral("C%1").arg(rng_.bounded(10), 2, 10, QLatin1Char('0')); }

    QString name_;
    QRandomGenerator rng_;
    Msg::Script script_;
    std::unique_ptr<TServisForm> calls_;
    int n_ = 0;
    int ops_ = 0;
    qint64 longest_ = 0;
};

QString Worker::boxes() const
{
    QStringList t;
    for (const Msg::Shown& b : script_.shown())
        t << QString(b.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.join(QStringLiteral(" | "));
}

qint64 Worker::click(QPushButton* b)
{
    QElapsedTimer t;
    t.start();
    b->click();
    const qint64 ns = t.nsecsElapsed();
    note(ns);
    return ns;
}

void Worker::enterCall()
{
    TServisForm& f = *calls_;
    const QString marker = QStringLiteral("S:%1:%2").arg(name_).arg(++n_);
    script_.clear();
    f.YeniBtnClick();
    f.LMDDBEdit1->setText(customer());
    f.LMDDBEdit1->Link()->modified = true;
    f.LMDDBEdit1->Link()->Flush();
    f.LMDDBEdit1Exit();
    DM->ServisTB->FieldByName(QStringLiteral("ACIKLAMA"))->SetAsString(marker);
    click(f.KaydetBtn);
    if (DM->ServisTB->Editing()) {
        say(QStringLiteral("FAIL call %1: %2").arg(marker, boxes()));
        DM->ServisTB->Cancel();
        return;
    }
    say(QStringLiteral("CALL %1 %2").arg(marker, DM->ServisTB->FieldByName(QStringLiteral("OTOMATIK"))->AsString()));
}

void Worker::editCustomer()
{
    const QString code = customer();
    TCariForm card;
    card.show();
    QApplication::processEvents();
    TDataSet* t = DM->CariTb;
    if (!t->Locate(QStringLiteral("CARI_KODU"), code)) {
        say(QStringLiteral("FAIL edit %1: not found").arg(code));
        return;
    }
    const QString mine = QStringLiteral("%1-%2").arg(name_).arg(++n_).left(15);
    t->Edit();
    t->FieldByName(QStringLiteral("TELEFON"))->SetAsString(mine);
    // The user takes a moment: others may save the same customer meanwhile.
    QThread::msleep(rng_.bounded(150));
    QApplication::processEvents();
    script_.clear();
    click(card.KaydetBtn);
    if (!t->Editing()) {
        say(QStringLiteral("EDIT %1 saved").arg(code));
        card.close();
        return;
    }
    const QString shown = boxes();
    if (shown.startsWith(kInUse)) {
        say(QStringLiteral("EDIT %1 busy").arg(code));
        t->Cancel();
        card.close();
        return;
    }
    if (!shown.startsWith(kChangedElsewhere)) {
        say(QStringLiteral("FAIL edit %1: %2").arg(code, shown));
        t->Cancel();
        card.close();
        return;
    }
    const bool kept = t->State() == DSState::Edit && t->FieldByName(QStringLiteral("TELEFON"))->AsString() == mine &&
                      card.TelefonEdit->text() == mine;
    say(QStringLiteral("EDIT %1 %2")
            .arg(code, kept ? QStringLiteral("conflict-kept") : QStringLiteral("conflict-lost")));
    if (rng_.bounded(2) == 0) {
        // F2 again: written over the other's value, on purpose.
        script_.clear();
        click(card.KaydetBtn);
        if (t->Editing()) {
            t->Cancel();
        } else if (t->FieldByName(QStringLiteral("TELEFON"))->AsString() != mine) {
            say(QStringLiteral("FAIL edit %1: saved again but shows another value").arg(code));
        }
    } else {
        // F6: the other's value shows.
        script_.clear();
        script_.answer(QMessageBox::Yes);
        click(card.VazgecBtn);
        if (t->Editing() || t->FieldByName(QStringLiteral("TELEFON"))->AsString() == mine)
            say(QStringLiteral("FAIL edit %1: cancelled but still shows this edit").arg(code));
    }
    card.close();
}

void Worker::carryOver()
{
    TServisForm& f = *calls_;
    const QDate today = QDate::currentDate();
    f.SetWorkDate(today.addDays(-1));
    TDataSet* t = DM->ServisTB;
    QList<int> waiting;
    for (int r = 0; r < t->RecordCount(); ++r)
        if (t->CellValue(r, t->FieldByName(QStringLiteral("DURUM"))->Index()).toString() == QLatin1String("1"))
            waiting << r;
    if (!waiting.isEmpty()) {
        t->SetRecNo(waiting[static_cast<int>(rng_.bounded(qsizetype(std::min<qsizetype>(waiting.size(), 5))))] + 1);
        const QString id = t->FieldByName(QStringLiteral("OTOMATIK"))->AsString();
        script_.clear();
        script_.answer(QMessageBox::Yes); // "Bu Servisi ... devretmek istediğinizden Emin misiniz?"
        QElapsedTimer clock;
        clock.start();
        Msg::Guard([&f] { f.YarinaDevretItemClick(); });
        note(clock.nsecsElapsed());
        const QString shown = boxes();
        if (script_.shown().size() == 1)
            say(QStringLiteral("CARRY %1").arg(id));
        else if (shown.contains(CarriedElsewhereText().left(30)) || shown.contains(kInUse))
            say(QStringLiteral("CARRYREFUSED %1").arg(id));
        else
            say(QStringLiteral("FAIL carry %1: %2").arg(id, shown));
    }
    f.SetWorkDate(today);
}

void Worker::takeRequest()
{
    const QString marker = QStringLiteral("R:%1:%2").arg(name_).arg(++n_);
    TSIstekForm form;
    form.show();
    QApplication::processEvents();
    script_.clear();
    form.YeniBtnClick();
    TDataSet* t = DM->TeknikTB;
    form.LMDDBEdit1->setText(customer());
    form.LMDDBEdit1->Link()->modified = true;
    form.LMDDBEdit1->Link()->Flush();
    form.LMDDBEdit1Exit();
    t->FieldByName(QStringLiteral("FORM_NO"))->SetAsInteger(n_);
    t->FieldByName(QStringLiteral("ARIZANIN_TANIMI"))->SetAsString(marker);
    click(form.KaydetBtn);
    if (t->Editing()) {
        say(QStringLiteral("FAIL request %1: %2").arg(marker, boxes()));
        t->Cancel();
    } else {
        say(QStringLiteral("REQ %1 %2").arg(marker, t->FieldByName(QStringLiteral("OTOMATIK"))->AsString()));
    }
    script_.clear();
    form.close();
}

void Worker::run(int seconds)
{
    calls_ = std::make_unique<TServisForm>();
    calls_->show();
    QApplication::processEvents();
    calls_->SetWorkDate(QDate::currentDate());
    say(QStringLiteral("READY"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        const int dice = static_cast<int>(rng_.bounded(100));
        if (dice < 45)
            enterCall();
        else if (dice < 70)
            editCustomer();
        else if (dice < 85)
            carryOver();
        else
            takeRequest();
        ++ops_;
        // The other workstations' changes arrive between commands.
        QApplication::processEvents();
    }
    say(QStringLiteral("FINISHED %1 %2").arg(ops_).arg(double(longest_) / 1e6, 0, 'f', 1));
}

// The open call list against the database, once every change has arrived.
void Worker::check()
{
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 1500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    TDataSet* t = DM->ServisTB;
    const int idCol = t->FieldByName(QStringLiteral("OTOMATIK"))->Index();
    const int stateCol = t->FieldByName(QStringLiteral("DURUM"))->Index();
    auto listedRows = [&] {
        QMap<int, QString> listed;
        for (int r = 0; r < t->RecordCount(); ++r)
            listed[t->CellValue(r, idCol).toInt()] = t->CellValue(r, stateCol).toString();
        return listed;
    };
    // OTOMATIK -> "DURUM" as stored, and the row's version.
    QMap<int, QString> stored;
    QMap<int, qint64> versions;
    fb::Statement st(DM->TeknikTS->tr());
    st.prepare(QStringLiteral("SELECT OTOMATIK, DURUM, DEGISIM_NO FROM SERVIS WHERE TARIH = ") +
               SqlDate(QDate::currentDate()));
    st.execute();
    while (st.fetch()) {
        stored[st.value(0).toInt()] = st.value(1).toString();
        versions[st.value(0).toInt()] = st.value(2).toLongLong();
    }
    const QMap<int, QString> listed = listedRows();
    if (listed == stored) {
        say(QStringLiteral("LIST OK %1").arg(listed.size()));
        return;
    }
    int missing = 0, extra = 0, differ = 0;
    QStringList which;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!listed.contains(it.key())) {
            ++missing;
            which << QStringLiteral("missing %1 (DURUM %2, version %3)")
                         .arg(it.key())
                         .arg(it.value())
                         .arg(versions.value(it.key()));
        } else if (listed[it.key()] != it.value()) {
            ++differ;
            which << QStringLiteral("differing %1 (DURUM %2 listed, %3 stored, version %4)")
                         .arg(it.key())
                         .arg(listed[it.key()], it.value())
                         .arg(versions.value(it.key()));
        }
    }
    for (auto it = listed.begin(); it != listed.end(); ++it)
        if (!stored.contains(it.key())) {
            ++extra;
            which << QStringLiteral("extra %1").arg(it.key());
        }
    // Whether the changes the list holds as seen were wrong (a row-by-row
    // refresh now still lacks it) or a notification never came (it brings
    // the row in).
    which << QStringLiteral("changes held up to %1").arg(t->ChangesHeldUpTo());
    t->RefreshChanges();
    const bool healed = listedRows() == stored;
    say(QStringLiteral("LIST DIFF missing=%1 extra=%2 differing=%3; %4; a refresh by change now %5")
            .arg(missing)
            .arg(extra)
            .arg(differ)
            .arg(which.join(QStringLiteral(", ")),
                 healed ? QStringLiteral("brings it right") : QStringLiteral("does not")));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4)
        return 2;
    fb::prepareLocalEnvironment(QCoreApplication::applicationDirPath());
    // The windows' placements go to a folder of this run's own, not beside
    // the built program.
    QTemporaryDir settings;
    SetDataDir(settings.path());
    try {
        TDM dm;
        DM = &dm;
        dm.TeknikDB->DatabaseName = args[0];
        dm.TeknikDB->Open();
        Worker w(args[1], args[3].toUInt());
        w.run(args[2].toInt());
        // Waits for the word that every workstation has stopped writing.
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) > 0)
            w.check();
        dm.TeknikDB->Close();
        DM = nullptr;
    } catch (const std::exception& e) {
        say(QStringLiteral("FAIL fatal: %1").arg(QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), ' ')));
        return 1;
    }
    say(QStringLiteral("DONE"));
    return 0;
}

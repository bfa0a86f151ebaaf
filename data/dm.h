#pragma once
// The data module: the connection, the single transaction, the change-event
// listener and every dataset the windows bind to, by name.
#include <QObject>

#include <functional>

#include "data/dataset.h"
#include "data/fbevents.h"

class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    TIBDatabase* TeknikDB;
    TIBTransaction* TeknikTS;
    fb::EventListener* MesajAl;

    TIBTable* CariTb;
    TIBTable* ElamanTB;
    TIBTable* SorunTB;
    TIBTable* SonucTB;
    TIBTable* ServisTB;
    TIBTable* Servis1Tb;
    TIBTable* TeknikTB;

    TIBQuery* CariQR;
    TIBQuery* TeknikQR;
    TIBQuery* ServisQR;
    TIBQuery* CariKodQR;

    TDataSource* CariDS;
    TDataSource* ElamanDS;
    TDataSource* SorunDS;
    TDataSource* SonucDS;
    TDataSource* ServisDS;
    TDataSource* Servis1DS;
    TDataSource* TeknikDS;
    TDataSource* CariQRDS;
    TDataSource* TeknikQRDS;
    TDataSource* ServisQRDS;
    TDataSource* CariKodDS;

    TDataSet* DataSetByName(const QString& name) const;
    TDataSource* DataSourceByName(const QString& name) const;

    // Runs work as one unit: everything it writes is committed together with a
    // retaining commit, or, when it throws, undone to where it started (the
    // transaction's earlier work is kept) and the error passed on. The tables'
    // own commit after each save is held back while the unit runs.
    void RunAsUnit(const std::function<void()>& work);

    // Reports a failed commit after a save; the program's general error report
    // by default.
    static std::function<void(const QString&)> ReportError;

public slots:
    void MesajAlEventAlert(const QString& eventName, int count);

private:
    void DataModuleCreate();
    void TableAfterPost(TDataSet* dataSet);
    void TeknikDBAfterConnect();

    int unitDepth_ = 0;
};

// The single data module, created at start-up.
extern TDM* DM;

// The six change events, in registration order.
extern const QStringList kChangeEvents;

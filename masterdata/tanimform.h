#pragma once
// The definition lists: staff, problem types and result types. One window over
// a different table each: an input for the current entry and the list of all
// entries under it.
#include "common/ui/recordform.h"

class QLabel;
class TDBEdit;
class TDBGrid;

struct TanimSettings
{
    TDataSource* source;
    QString field;
    QString band;
    QString inputLabel;
    QString listTitle;
    QString emptyWarning;
    QString deleteQuestion;
    QString* startNewRequest;
};

class TTanimForm : public TRecordForm
{
    Q_OBJECT
public:
    TTanimForm(const TanimSettings& settings, QWidget* parent);

    QLabel* Label1;
    TDBEdit* Edit1;
    TDBGrid* DBGrid1;

protected:
    bool SaveCheck() override;
    void UpdateEnabling(bool browsing) override;

private:
    TanimSettings settings_;
};

class TElemanForm : public TTanimForm
{
    Q_OBJECT
public:
    explicit TElemanForm(QWidget* parent = nullptr);
};

class TSorunForm : public TTanimForm
{
    Q_OBJECT
public:
    explicit TSorunForm(QWidget* parent = nullptr);
};

class TSonucForm : public TTanimForm
{
    Q_OBJECT
public:
    explicit TSonucForm(QWidget* parent = nullptr);
};

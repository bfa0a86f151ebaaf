#pragma once
// "Özel Raporlama": every service request in one arranging grid over
// TeknikQR, which the user sorts, groups, filters, totals and rearranges and
// sends to an Excel file. The columns' order ("SIRA"), visibility and widths
// ("Rapor Grid") are kept in Rapor.ini; the window's placement in Ayarlar.ini
// ("Özel Rapor"). Sorting, grouping, filters and totals start afresh at every
// opening, sorted by "Durumu".
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class IniFile;
class QLabel;
class QPushButton;
class QTimer;
class TReportGrid;
namespace fb {
class PackedReader;
class PackedRows;
} // namespace fb

class TRaporForm : public QDialog
{
    Q_OBJECT
public:
    explicit TRaporForm(QWidget* parent = nullptr);
    ~TRaporForm() override;

    static constexpr int kColumns = 18;
    // The grid's columns in their first order: the field, and its key in
    // Rapor.ini's "SIRA" (two differ from their field).
    struct ColumnKey
    {
        QString field;
        QString key;
    };
    static const QList<ColumnKey>& ColumnKeys();

    // The column order stored in "SIRA": the columns (0..17, in the table's
    // order) place by place. A complete set of positions comes back exactly;
    // missing keys, words, numbers outside 0..17 and repeated places give
    // way: each such column takes its first place, a column whose place was
    // given before one that falls back to it, and then the table's order.
    static QList<int> StoredOrder(const IniFile& ini);
    // Writes each column's place under its key.
    static void StoreOrder(IniFile& ini, const QList<int>& order);
    // Every request with the report's columns (and its identity): the other
    // columns of TEKNIK would only take memory, a third of it at 100,000
    // requests. In the first order of the grid (by "Durumu", then as the
    // requests were entered), which an index gives a screen at a time: the
    // first screen is shown while the rest are read.
    static QString SelectStatement();
    // Rows read before the first screen is shown.
    static constexpr int kFirstRows = 200;
    // Rapor.ini beside the settings (the program's folder).
    static QString IniPath();

    QLabel* TitleBand;
    QPushButton* ExcelBtn; // "Excel'e Gönder"
    QPushButton* KapatBtn; // "ESC - Kapat"
    // While the rows are read: how many are in; a command that needs them
    // all says here that it waits for them.
    QLabel* OkunanLbl;
    TReportGrid* cxGrid1DBTableView1;

    // Every row is read and shown.
    bool AllRowsIn() const { return !reader_; }
    // Waits until every row is read and shows them.
    void AwaitAllRows();

    void ExcelBtnClick();
    void KapatBtnClick();

    // The save dialog; tests replace it. Returns the chosen path, empty when
    // cancelled.
    static std::function<QString(QWidget* parent)> AskSaveFile;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void FormClose();
    void RestoreColumns(const IniFile& ini);
    void SaveColumns(IniFile& ini) const;
    void RowsCame();
    void ShowRows(std::unique_ptr<fb::PackedRows> rows);
    void StopReading();

    bool shown_ = false;
    bool closed_ = false;
    std::unique_ptr<fb::PackedReader> reader_;
    QTimer* progress_ = nullptr;
};

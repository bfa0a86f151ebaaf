#pragma once
// The report windows: the preview ("Önizleme": pages, zoom, find, print, save
// as PDF, HTML or Excel) and the designer (the layout's text beside a live
// preview, saved back to its file). ShowReportPreview and DesignReport in
// reportengine.h open them; tests and special callers may build them directly.
#include "common/report/reportengine.h"

#include <QDialog>
#include <QPrinter>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TReportPreviewForm : public QDialog
{
    Q_OBJECT
public:
    // Shows a prepared report; the report must outlive the window.
    explicit TReportPreviewForm(TReport* report, QWidget* parent = nullptr);

    QToolButton* IlkBtn;
    QToolButton* OncekiBtn;
    QSpinBox* SayfaEdit;
    QLabel* SayfaLb;
    QToolButton* SonrakiBtn;
    QToolButton* SonBtn;
    QToolButton* UzaklastirBtn;
    QToolButton* YakinlastirBtn;
    QToolButton* GenislikBtn;
    QToolButton* TumSayfaBtn;
    QLineEdit* BulEdit;
    QToolButton* BulBtn;
    QToolButton* YazdirBtn;
    QToolButton* KaydetBtn;
    QToolButton* KapatBtn;
    QPrintPreviewWidget* Preview;

    // 1-based.
    int CurrentPage() const;
    void SetPage(int page);
    // Looks for the text (any letter case) from the page after the current one
    // on, wrapping around; shows the first page that has it. False when no page
    // has it.
    bool FindNext(const QString& text);
    // Writes the report as PDF, HTML or Excel, chosen by the extension (.pdf,
    // .html/.htm, .xls). Throws ReportError.
    void SaveTo(const QString& path);
    // Draws the pages again (after the report was prepared anew).
    void Refresh();

private slots:
    void IlkBtnClick();
    void OncekiBtnClick();
    void SonrakiBtnClick();
    void SonBtnClick();
    void SayfaEditChange(int page);
    void BulBtnClick();
    void YazdirBtnClick();
    void KaydetBtnClick();
    void PreviewPaintRequested(QPrinter* printer);
    void PreviewChanged();

private:
    TReport* report_;
    QPrinter printer_;
};

class TReportDesignerForm : public QDialog
{
    Q_OBJECT
public:
    // Loads the layout file (throws ReportError when it cannot be read) and
    // previews it over the data.
    TReportDesignerForm(const QString& layoutPath, const QList<ReportDataSet>& dataSets,
                        const ReportVariables& variables, QWidget* parent = nullptr);

    QPlainTextEdit* SablonEdit;
    QTreeWidget* AlanlarTree;
    QLabel* KonumLb;
    QLabel* HataLb;
    QPrintPreviewWidget* Preview;
    QLabel* SayfaLb;
    QPushButton* KaydetBtn;
    QPushButton* OnizlemeBtn;
    QPushButton* KapatBtn;
    // Restarted by every change of the text; refreshes the preview when it runs
    // out (after 0.4 s, longer for reports that take long to prepare).
    QTimer* YenileTimer;

    bool Modified() const;
    // Writes the text to the layout file; an error is reported (general error
    // report) and gives false.
    bool Save();
    // Renders the current text now. A template error shows in HataLb (with its
    // line) and leaves the last good preview; returns false then.
    bool RefreshPreview();
    // The line of the last template error, 0 when the text is valid.
    int ErrorLine() const { return errorLine_; }
    const TReport& Report() const { return report_; }

protected:
    void done(int result) override;

private slots:
    void SablonEditChange();
    void SablonEditCursorMove();
    void HataLbClick();
    void AlanlarTreeDblClick(QTreeWidgetItem* item, int column);
    void KaydetBtnClick();
    void OnizlemeBtnClick();
    void PreviewPaintRequested(QPrinter* printer);

private:
    void updateCaption();

    QString path_;
    TReport report_;
    QPrinter printer_;
    int errorLine_ = 0;
    QString errorText_;
    bool modified_ = false;
};

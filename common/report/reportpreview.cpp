/*
 * Two modal dialogs over a TReport. The preview dialog drives a QPrintPreviewWidget whose paint
 * requests are answered by the report painting onto the given printer. Every page move goes
 * through SetPage, and PreviewChanged then brings the page box, label and navigation buttons back
 * in line. The designer owns its TReport and the template text: each edit marks it modified and
 * restarts a single-shot timer whose timeout calls RefreshPreview, which re-prepares the report
 * and either shows the error or redraws. Closing the designer passes through done, which offers to
 * save; the two entry functions build and run either dialog.
 */
#include "common/report/reportpreview.h"

#include "common/ui/placement.h"

#include "common/core/utils.h"
#include "common/ui/messages.h"
#include "common/ui/textguard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Auto-raised, text-only button; with no tip given the tooltip repeats the text, so "Tüm Sayfa"
// shows "Tüm Sayfa" as its tip.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& tip = QString())
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip.isEmpty() ? text : tip);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// A share of the screen, centred over the owner's window (the system put it
// at the screen's top edge).
void fitToScreen(QWidget* w, double share)
{
    // With no primary screen the size is left as it is and only placement runs; for an available
    // area of 1920x1040 and share 0.85 the window becomes 1632x884.
    if (const QScreen* s = QApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        w->resize(int(r.width() * share), int(r.height() * share));
    }
    PlaceOverOwner(w);
}

} // namespace

// ------------------------------------------------------------ preview

TReportPreviewForm::TReportPreviewForm(TReport* report, QWidget* parent)
    : QDialog(parent), report_(report), printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("TReportPreviewForm"));
    // An untitled report falls back to the generic caption, which also becomes the printer's
    // document name below.
    setWindowTitle(report->Title().isEmpty() ? QStringLiteral("Önizleme") : report->Title());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The preview draws through printer_, so the report's page layout set here decides the page
    // size shown; full page puts the origin at the paper corner rather than the printable area.
    printer_.setPageLayout(report->PageLayout());
    printer_.setFullPage(true);
    printer_.setDocName(windowTitle());

    auto* bar = new QWidget(this);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 2, 4, 2);
    IlkBtn = toolButton(bar, QStringLiteral("IlkBtn"), QStringLiteral("|<"), QStringLiteral("İlk Sayfa"));
    OncekiBtn = toolButton(bar, QStringLiteral("OncekiBtn"), QStringLiteral("<"), QStringLiteral("Önceki Sayfa"));
    SayfaEdit = new QSpinBox(bar);
    SayfaEdit->setObjectName(QStringLiteral("SayfaEdit"));
    SayfaLb = new QLabel(bar);
    SayfaLb->setObjectName(QStringLiteral("SayfaLb"));
    SonrakiBtn = toolButton(bar, QStringLiteral("SonrakiBtn"), QStringLiteral(">"), QStringLiteral("Sonraki Sayfa"));
    SonBtn = toolButton(bar, QStringLiteral("SonBtn"), QStringLiteral(">|"), QStringLiteral("Son Sayfa"));
    UzaklastirBtn = toolButton(bar, QStringLiteral("UzaklastirBtn"), QStringLiteral("-"), QStringLiteral("Uzaklaştır"));
    YakinlastirBtn =
        toolButton(bar, QStringLiteral("YakinlastirBtn"), QStringLiteral("+"), QStringLiteral("Yakınlaştır"));
    GenislikBtn = toolButton(bar, QStringLiteral("GenislikBtn"), QStringLiteral("Sayfa Genişliği"));
    TumSayfaBtn = toolButton(bar, QStringLiteral("TumSayfaBtn"), QStringLiteral("Tüm Sayfa"));
    BulEdit = new QLineEdit(bar);
    BulEdit->setObjectName(QStringLiteral("BulEdit"));
    BulEdit->setPlaceholderText(QStringLiteral("Aranacak metin"));
    BulEdit->setMaximumWidth(180);
    GuardTextInput(BulEdit);
    BulBtn = toolButton(bar, QStringLiteral("BulBtn"), QStringLiteral("Bul"));
    YazdirBtn = toolButton(bar, QStringLiteral("YazdirBtn"), QStringLiteral("Yazdır..."));
    KaydetBtn = toolButton(bar, QStringLiteral("KaydetBtn"), QStringLiteral("Kaydet..."),
                           QStringLiteral("PDF, Html ya da Excel dosyası olarak kaydet"));
    KapatBtn = toolButton(bar, QStringLiteral("KapatBtn"), QStringLiteral("Kapat"));
    // Toolbar order: page navigation, zoom, search, then a stretch pushing print, save and close
    // to the right edge.
    for (QWidget* w : std::initializer_list<QWidget*>{IlkBtn, OncekiBtn, SayfaEdit, SayfaLb, SonrakiBtn, SonBtn})
        h->addWidget(w);
    h->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{UzaklastirBtn, YakinlastirBtn, GenislikBtn, TumSayfaBtn})
        h->addWidget(w);
    h->addSpacing(12);
    h->addWidget(BulEdit);
    h->addWidget(BulBtn);
    h->addStretch(1);
    h->addWidget(YazdirBtn);
    h->addWidget(KaydetBtn);
    h->addWidget(KapatBtn);

    Preview = new QPrintPreviewWidget(&printer_, this);
    Preview->setObjectName(QStringLiteral("Preview"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(bar);
    v->addWidget(Preview, 1);

    connect(Preview, &QPrintPreviewWidget::paintRequested, this, &TReportPreviewForm::PreviewPaintRequested);
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, &TReportPreviewForm::PreviewChanged);
    connect(IlkBtn, &QToolButton::clicked, this, &TReportPreviewForm::IlkBtnClick);
    connect(OncekiBtn, &QToolButton::clicked, this, &TReportPreviewForm::OncekiBtnClick);
    connect(SonrakiBtn, &QToolButton::clicked, this, &TReportPreviewForm::SonrakiBtnClick);
    connect(SonBtn, &QToolButton::clicked, this, &TReportPreviewForm::SonBtnClick);
    // PreviewChanged blocks this spin box's signals while it sets the value, so updating it from
    // code does not loop back into SayfaEditChange.
    connect(SayfaEdit, &QSpinBox::valueChanged, this, &TReportPreviewForm::SayfaEditChange);
    // Wrapped in lambdas because a direct connection would hand clicked's bool to zoomIn/zoomOut's
    // factor parameter; fitToWidth and fitInView take no arguments and connect directly.
    connect(UzaklastirBtn, &QToolButton::clicked, Preview, [this] { Preview->zoomOut(); });
    connect(YakinlastirBtn, &QToolButton::clicked, Preview, [this] { Preview->zoomIn(); });
    connect(GenislikBtn, &QToolButton::clicked, Preview, &QPrintPreviewWidget::fitToWidth);
    connect(TumSayfaBtn, &QToolButton::clicked, Preview, &QPrintPreviewWidget::fitInView);
    connect(BulBtn, &QToolButton::clicked, this, &TReportPreviewForm::BulBtnClick);
    connect(BulEdit, &QLineEdit::returnPressed, this, &TReportPreviewForm::BulBtnClick);
    connect(YazdirBtn, &QToolButton::clicked, this, &TReportPreviewForm::YazdirBtnClick);
    connect(KaydetBtn, &QToolButton::clicked, this, &TReportPreviewForm::KaydetBtnClick);
    connect(KapatBtn, &QToolButton::clicked, this, &QDialog::reject);
    // Keyboard routes to the same slots as the buttons, so clamping and control updates stay in
    // one place.
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, this, &TReportPreviewForm::SonrakiBtnClick);
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, this, &TReportPreviewForm::OncekiBtnClick);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), this, this, &TReportPreviewForm::IlkBtnClick);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_End), this, this, &TReportPreviewForm::SonBtnClick);
    new QShortcut(QKeySequence::Print, this, this, &TReportPreviewForm::YazdirBtnClick);
    new QShortcut(QKeySequence::Save, this, this, &TReportPreviewForm::KaydetBtnClick);
    // Focusing and selecting the field lets a new search term replace the old one straight away.
    new QShortcut(QKeySequence::Find, this, BulEdit, [this] {
        BulEdit->setFocus();
        BulEdit->selectAll();
    });
    new QShortcut(QKeySequence::ZoomIn, this, Preview, [this] { Preview->zoomIn(); });
    new QShortcut(QKeySequence::ZoomOut, this, Preview, [this] { Preview->zoomOut(); });

    // Mode and fit are set before sizing and the first updatePreview, which triggers
    // paintRequested; PreviewChanged then fills the page box and label from the resulting page
    // count.
    Preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    Preview->fitToWidth();
    fitToScreen(this, 0.85);
    Preview->updatePreview();
    PreviewChanged();
}

int TReportPreviewForm::CurrentPage() const
{
    return Preview->currentPage();
}

// Clamps into 1..pageCount, so with 5 pages SetPage(0) shows page 1 and SetPage(9) shows page 5;
// an empty preview is left alone. Controls are resynced explicitly afterwards.
void TReportPreviewForm::SetPage(int page)
{
    const int count = Preview->pageCount();
    if (count <= 0)
        return;
    Preview->setCurrentPage(std::clamp(page, 1, count));
    PreviewChanged();
}

void TReportPreviewForm::IlkBtnClick()
{
    SetPage(1);
}
void TReportPreviewForm::OncekiBtnClick()
{
    // On page 1 this asks for page 0, which the clamp turns back into page 1.
    SetPage(CurrentPage() - 1);
}
void TReportPreviewForm::SonrakiBtnClick()
{
    SetPage(CurrentPage() + 1);
}
void TReportPreviewForm::SonBtnClick()
{
    // With zero pages SetPage returns without moving.
    SetPage(Preview->pageCount());
}

void TReportPreviewForm::SayfaEditChange(int page)
{
    // Skips the call when the box already matches the shown page.
    if (page != CurrentPage())
        SetPage(page);
}

void TReportPreviewForm::PreviewChanged()
{
    const int count = Preview->pageCount();
    // The range is 1..count, or 0..0 for an empty preview so the value 0 fits. With 3 pages and
    // page 3 shown, first/previous are enabled and next/last disabled.
    const QSignalBlocker block(SayfaEdit);
    SayfaEdit->setRange(count > 0 ? 1 : 0, std::max(count, 0));
    SayfaEdit->setValue(CurrentPage());
    SayfaLb->setText(QStringLiteral("/ %1").arg(count));
    IlkBtn->setEnabled(CurrentPage() > 1);
    OncekiBtn->setEnabled(CurrentPage() > 1);
    SonrakiBtn->setEnabled(CurrentPage() < count);
    SonBtn->setEnabled(CurrentPage() < count);
}

// The widget calls this whenever it redraws; an unprepared report paints nothing, leaving blank
// pages.
void TReportPreviewForm::PreviewPaintRequested(QPrinter* printer)
{
    // Never let an exception leave a slot.
    Msg::Guard([&] {
        if (report_->Prepared())
            report_->PaintOn(printer);
    });
}

void TReportPreviewForm::Refresh()
{
    // The layout is read again because a re-prepared report may have changed its page size.
    printer_.setPageLayout(report_->PageLayout());
    Preview->updatePreview();
    PreviewChanged();
}

bool TReportPreviewForm::FindNext(const QString& text)
{
    // Blank or whitespace-only text, or a report with no pages, gives false at once.
    const QString wanted = text.trimmed();
    const int count = report_->PageCount();
    if (wanted.isEmpty() || count == 0)
        return false;
    // Index from + i modulo count walks the pages after the current one and wraps: with 4 pages
    // and page 2 shown it checks indexes 2, 3, 0, 1 (pages 3, 4, 1, 2), so the current page is
    // tried last.
    const int from = CurrentPage(); // 1-based: the page after the current one is index from
    for (int i = 0; i < count; ++i) {
        const int page = (from + i) % count;
        if (report_->PageText(page).contains(wanted, Qt::CaseInsensitive)) {
            SetPage(page + 1);
            return true;
        }
    }
    return false;
}

void TReportPreviewForm::BulBtnClick()
{
    // A blank field does nothing, instead of reporting that nothing was found.
    if (BulEdit->text().trimmed().isEmpty())
        return;
    if (!FindNext(BulEdit->text()))
        Msg::Information(QStringLiteral("Aranan metin bulunamadı."), Msg::kBangCaption);
}

void TReportPreviewForm::YazdirBtnClick()
{
    Msg::Guard([this] {
        // A separate printer keeps the dialog's choices (copies, range, device) from changing
        // printer_, which the preview draws through.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(report_->PageLayout());
        printer.setFullPage(true);
        printer.setDocName(windowTitle());
        // Range and limits cover all pages; std::max keeps 1..1 valid for a report with no pages.
        printer.setFromTo(1, std::max(1, report_->PageCount()));
        QPrintDialog dlg(&printer, this);
        dlg.setWindowTitle(QStringLiteral("Yazdır"));
        dlg.setMinMax(1, std::max(1, report_->PageCount()));
        if (dlg.exec() != QDialog::Accepted)
            return;
        report_->Print(&printer);
    });
}

void TReportPreviewForm::SaveTo(const QString& path)
{
    // The suffix is lower-cased, so "Rapor.HTM" goes to HTML; any other or missing suffix, such as
    // ".txt", produces PDF.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        report_->ExportHtml(path);
    else if (ext == QLatin1String("xls"))
        report_->ExportXls(path);
    else
        report_->ExportPdf(path);
}

void TReportPreviewForm::KaydetBtnClick()
{
    // Receives the filter the user picked, used only to add an extension when the typed name has
    // none: "ocak" with the Excel filter becomes "ocak.xls".
    QString filter;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Kaydet"), QString(),
        QStringLiteral("PDF Dosyası (*.pdf);;Html Dosyalar (*.html);;Excel Dosyası (*.xls)"), &filter);
    if (path.isEmpty())
        return;
    QString target = path;
    // A name that already has any suffix is kept as typed and SaveTo picks the format from it.
    if (QFileInfo(target).suffix().isEmpty()) {
        if (filter.contains(QLatin1String("*.html")))
            target += QLatin1String(".html");
        else if (filter.contains(QLatin1String("*.xls")))
            target += QLatin1String(".xls");
        else
            target += QLatin1String(".pdf");
    }
    // As in the paint slot, export exceptions stay inside Msg::Guard rather than leaving the slot.
    Msg::Guard([&] { SaveTo(target); });
}

// ------------------------------------------------------------ designer

TReportDesignerForm::TReportDesignerForm(const QString& layoutPath, const QList<ReportDataSet>& dataSets,
                                         const ReportVariables& variables, QWidget* parent)
    : QDialog(parent), path_(layoutPath), printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("TReportDesignerForm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The report is loaded and given its data before the editor is filled from its Template().
    report_.LoadFromFile(layoutPath);
    report_.SetDataSets(dataSets);
    report_.SetVariables(variables);
    // Page layout is applied later, in RefreshPreview, only after a successful prepare.
    printer_.setFullPage(true);

    SablonEdit = new QPlainTextEdit(this);
    SablonEdit->setObjectName(QStringLiteral("SablonEdit"));
    SablonEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SablonEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops are four spaces wide in the fixed-pitch font.
    SablonEdit->setTabStopDistance(4 * SablonEdit->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    SablonEdit->setPlainText(report_.Template());

    AlanlarTree = new QTreeWidget(this);
    AlanlarTree->setObjectName(QStringLiteral("AlanlarTree"));
    AlanlarTree->setHeaderLabel(QStringLiteral("Alanlar (eklemek için çift tıklayın)"));
    // Each node keeps in UserRole the text a double-click inserts: a data set inserts an empty
    // section block, each column and _SIRA insert their placeholder, and a count item follows. A
    // set "Fatura" with columns No and Tutar lists No, Tutar, _SIRA, Fatura_SAYI.
    for (const ReportDataSet& ds : dataSets) {
        auto* top = new QTreeWidgetItem(AlanlarTree, {ds.name});
        top->setData(0, Qt::UserRole, QStringLiteral("{{#%1}}\n{{/%1}}\n").arg(ds.name));
        for (const QString& c : ds.columns + QStringList{QStringLiteral("_SIRA")}) {
            auto* item = new QTreeWidgetItem(top, {c});
            item->setData(0, Qt::UserRole, QStringLiteral("{{%1}}").arg(c));
        }
        auto* count = new QTreeWidgetItem(top, {ds.name + QStringLiteral("_SAYI")});
        count->setData(0, Qt::UserRole, QStringLiteral("{{%1_SAYI}}").arg(ds.name));
    }
    // This parent item has no UserRole text, so double-clicking it inserts nothing.
    auto* vars = new QTreeWidgetItem(AlanlarTree, {QStringLiteral("Değişkenler")});
    // Caller variables come first, then built-in names; removeDuplicates keeps the first
    // occurrence, so a caller variable also named PAGE is listed once.
    QStringList names = variables.values.keys() + variables.names;
    names << QStringLiteral("BUGUN") << QStringLiteral("BUGUN_YAZI") << QStringLiteral("PAGE")
          << QStringLiteral("PAGES") << QStringLiteral("SAYFA");
    names.removeDuplicates();
    for (const QString& n : names) {
        auto* item = new QTreeWidgetItem(vars, {n});
        item->setData(0, Qt::UserRole, QStringLiteral("{{%1}}").arg(n));
    }
    AlanlarTree->expandAll();

    KonumLb = new QLabel(this);
    KonumLb->setObjectName(QStringLiteral("KonumLb"));
    HataLb = new QLabel(this);
    HataLb->setObjectName(QStringLiteral("HataLb"));
    HataLb->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    HataLb->setWordWrap(true);
    // Rich text lets the error line number be a link, whose activation reaches HataLbClick.
    HataLb->setTextFormat(Qt::RichText);

    Preview = new QPrintPreviewWidget(&printer_, this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    SayfaLb = new QLabel(this);
    SayfaLb->setObjectName(QStringLiteral("SayfaLb"));

    KaydetBtn = new QPushButton(QStringLiteral("Kaydet"), this);
    KaydetBtn->setObjectName(QStringLiteral("KaydetBtn"));
    KaydetBtn->setShortcut(QKeySequence::Save);
    OnizlemeBtn = new QPushButton(QStringLiteral("Önizleme"), this);
    OnizlemeBtn->setObjectName(QStringLiteral("OnizlemeBtn"));
    KapatBtn = new QPushButton(QStringLiteral("Kapat"), this);
    KapatBtn->setObjectName(QStringLiteral("KapatBtn"));
    // With auto-default off, pressing Enter while one of these buttons has focus does not press it
    // as the dialog's default.
    for (QPushButton* b : {KaydetBtn, OnizlemeBtn, KapatBtn})
        b->setAutoDefault(false);

    auto* left = new QSplitter(Qt::Vertical, this);
    auto* editor = new QWidget(left);
    auto* ev = new QVBoxLayout(editor);
    ev->setContentsMargins(0, 0, 0, 0);
    ev->addWidget(SablonEdit, 1);
    ev->addWidget(KonumLb);
    ev->addWidget(HataLb);
    left->addWidget(editor);
    left->addWidget(AlanlarTree);
    // The editor gets four parts of the left column's height for each part the field tree gets.
    left->setStretchFactor(0, 4);
    left->setStretchFactor(1, 1);
    auto* right = new QWidget(this);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(Preview, 1);
    rv->addWidget(SayfaLb);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(KaydetBtn);
    buttons->addWidget(OnizlemeBtn);
    buttons->addWidget(KapatBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(split, 1);
    v->addLayout(buttons);

    YenileTimer = new QTimer(this);
    YenileTimer->setObjectName(QStringLiteral("YenileTimer"));
    // Single-shot and restarted on every edit, so the preview runs once after typing pauses; 400
    // ms is only the starting interval, RefreshPreview rescales it.
    YenileTimer->setSingleShot(true);
    YenileTimer->setInterval(400);

    connect(SablonEdit, &QPlainTextEdit::textChanged, this, &TReportDesignerForm::SablonEditChange);
    connect(SablonEdit, &QPlainTextEdit::cursorPositionChanged, this, &TReportDesignerForm::SablonEditCursorMove);
    connect(YenileTimer, &QTimer::timeout, this, [this] { RefreshPreview(); });
    connect(HataLb, &QLabel::linkActivated, this, &TReportDesignerForm::HataLbClick);
    connect(AlanlarTree, &QTreeWidget::itemDoubleClicked, this, &TReportDesignerForm::AlanlarTreeDblClick);
    connect(KaydetBtn, &QPushButton::clicked, this, &TReportDesignerForm::KaydetBtnClick);
    connect(OnizlemeBtn, &QPushButton::clicked, this, &TReportDesignerForm::OnizlemeBtnClick);
    connect(KapatBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, &TReportDesignerForm::PreviewPaintRequested);

    // The text was set before textChanged was connected, so the form opens unmodified.
    modified_ = false;
    updateCaption();
    SablonEditCursorMove();
    fitToScreen(this, 0.9);
    // Split sizes are set after fitToScreen, when width() and height() have their final values.
    split->setSizes({width() / 2, width() / 2});
    left->setSizes({height() * 3 / 4, height() / 4});
    RefreshPreview();
    Preview->fitToWidth();
}

bool TReportDesignerForm::Modified() const
{
    return modified_;
}

void TReportDesignerForm::updateCaption()
{
    // The file name alone is shown, with " *" while there are unsaved edits, e.g. "Rapor Tasarımı
    // - ozet.rep *".
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1%2")
                       .arg(QFileInfo(path_).fileName(), modified_ ? QStringLiteral(" *") : QString()));
}

void TReportDesignerForm::SablonEditChange()
{
    // Only the first edit rewrites the caption; every edit restarts the timer.
    if (!modified_) {
        modified_ = true;
        updateCaption();
    }
    YenileTimer->start();
}

void TReportDesignerForm::SablonEditCursorMove()
{
    const QTextCursor c = SablonEdit->textCursor();
    KonumLb->setText(QStringLiteral("Satır %1, Sütun %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
}

bool TReportDesignerForm::RefreshPreview()
{
    // Stopping the timer keeps a manual refresh from being followed by a second, timed one.
    YenileTimer->stop();
    report_.SetTemplate(SablonEdit->toPlainText());
    QElapsedTimer took;
    took.start();
    // A long report waits longer after a key, so typing stays smooth.
    auto pace = qScopeGuard([&] { YenileTimer->setInterval(int(std::clamp<qint64>(2 * took.elapsed(), 400, 3000))); });
    try {
        report_.Prepare();
    } catch (const ReportError& e) {
        // The line is kept at least 1 so the link always has a block to jump to; errorText_ keeps
        // the full message for OnizlemeBtnClick.
        errorLine_ = std::max(1, e.line());
        errorText_ = QString::fromUtf8(e.what());
        HataLb->setText(
            QStringLiteral("<a href=\"#\">Satır %1</a>: %2").arg(errorLine_).arg(e.detail().toHtmlEscaped()));
        return false;
    } catch (const std::exception& e) {
        // Other exceptions carry no line: the label shows plain escaped text without a link, while
        // errorLine_ 1 still lets HataLbClick go to the top.
        errorLine_ = 1;
        errorText_ = QString::fromUtf8(e.what());
        HataLb->setText(errorText_.toHtmlEscaped());
        return false;
    }
    // Clearing the error state makes HataLbClick a no-op; the early returns above skip
    // updatePreview, so a failed prepare leaves the previous pages on screen.
    errorLine_ = 0;
    errorText_.clear();
    HataLb->clear();
    // The layout is applied before updatePreview so the pages redraw at the report's current size.
    printer_.setPageLayout(report_.PageLayout());
    Preview->updatePreview();
    SayfaLb->setText(QStringLiteral("%1 sayfa").arg(report_.PageCount()));
    return true;
}

void TReportDesignerForm::PreviewPaintRequested(QPrinter* printer)
{
    Msg::Guard([&] {
        if (report_.Prepared())
            report_.PaintOn(printer);
    });
}

void TReportDesignerForm::HataLbClick()
{
    // Template lines count from 1 and findBlockByNumber from 0; a line past the end of a
    // since-shortened text gives an invalid block and is ignored.
    if (errorLine_ <= 0)
        return;
    const QTextBlock b = SablonEdit->document()->findBlockByNumber(errorLine_ - 1);
    if (!b.isValid())
        return;
    QTextCursor c(b);
    SablonEdit->setTextCursor(c);
    SablonEdit->setFocus();
}

void TReportDesignerForm::AlanlarTreeDblClick(QTreeWidgetItem* item, int)
{
    // Items without insert text, such as the variables parent, give an empty string and are
    // skipped; the text goes in at the cursor.
    const QString text = item ? item->data(0, Qt::UserRole).toString() : QString();
    if (text.isEmpty())
        return;
    SablonEdit->insertPlainText(text);
    SablonEdit->setFocus();
}

bool TReportDesignerForm::Save()
{
    // A layout shipped with an installed program is read-only: the user's
    // edit becomes the user's own copy, which the program reads from then on.
    path_ = LayoutSavePath(path_);
    // path_ is updated before writing, so the caption and later saves use the returned path.
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure,
    // a short write included, leaves the old file in place.
    QSaveFile file(path_);
    const QByteArray bytes = SablonEdit->toPlainText().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The error text is read before cancelWriting, which could otherwise change it.
        const QString why = file.errorString();
        file.cancelWriting();
        Msg::ErrorReport(
            QStringLiteral("Rapor dosyası kaydedilemedi: %1\n%2").arg(QDir::toNativeSeparators(path_), why));
        return false;
    }
    modified_ = false;
    updateCaption();
    return true;
}

void TReportDesignerForm::KaydetBtnClick()
{
    // Save reports its own failure, so the result is not needed here.
    Save();
}

void TReportDesignerForm::OnizlemeBtnClick()
{
    // The preview dialog borrows the designer's own report_, which outlives its modal exec.
    if (!RefreshPreview()) {
        Msg::ErrorReport(errorText_);
        return;
    }
    TReportPreviewForm preview(&report_, this);
    preview.exec();
}

// Kapat, Escape and closing the window all reach done through reject. Declining the question
// closes without saving; a failed save keeps the dialog open.
void TReportDesignerForm::done(int result)
{
    if (modified_ && Msg::Question(QStringLiteral("Rapor şablonu değişti. Kaydedilsin mi?"), Msg::kQuestionCaption)) {
        if (!Save())
            return;
    }
    QDialog::done(result);
}

// ------------------------------------------------------------ entry points

void ShowReportPreview(const QString& layoutPath, const QList<ReportDataSet>& dataSets,
                       const ReportVariables& variables, const QString& title, QWidget* parent)
{
    // The report lives on the stack while the modal form runs, meeting the preview's lifetime
    // rule; it is prepared first, because the preview paints only a prepared report, and a Prepare
    // exception leaves before any window opens.
    TReport report;
    report.LoadFromFile(layoutPath);
    report.SetDataSets(dataSets);
    report.SetVariables(variables);
    report.SetTitle(title);
    report.Prepare();
    TReportPreviewForm form(&report, parent);
    form.exec();
}

void DesignReport(const QString& layoutPath, const QList<ReportDataSet>& dataSets, const ReportVariables& variables,
                  QWidget* parent)
{
    // The designer loads, edits and saves the layout itself; nothing is returned to the caller.
    TReportDesignerForm form(layoutPath, dataSets, variables, parent);
    form.exec();
}

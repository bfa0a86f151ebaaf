// Pages: where the body breaks (never inside a table row, headers repeated),
// and painting pages for the preview, the printer and PDF.
#include "common/report/reportengine_p.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

using namespace rpt;

bool rpt::isTrailingBlock(const QTextBlock& b)
{
    // Only an empty block qualifies. It is trailing when the block before it sits in another
    // frame, like the empty block that follows a table.
    if (!b.text().isEmpty())
        return false;
    const QTextBlock prev = b.previous();
    if (!prev.isValid())
        return false;
    return QTextCursor(prev).currentFrame() != QTextCursor(b).currentFrame();
}

std::vector<BlockPlace> rpt::blockPlaces(const QTextDocument* doc, qreal* maxHeight)
{
    std::vector<BlockPlace> places;
    *maxHeight = 0;
    const QAbstractTextDocumentLayout* lay = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Blocks of length 1 hold only the block separator and are skipped, as are blocks without
        // a layout.
        if (!b.layout() || b.length() <= 1)
            continue;
        const QRectF r = lay->blockBoundingRect(b);
        places.push_back({r, b});
        *maxHeight = std::max(*maxHeight, r.height());
    }
    // Table cells do not lay out in document order, so the places are sorted by top; this lets a
    // reader binary-search by y. The stable sort keeps document order for equal tops.
    std::stable_sort(places.begin(), places.end(),
                     [](const BlockPlace& a, const BlockPlace& b) { return a.rect.top() < b.rect.top(); });
    return places;
}

void TReport::Private::paginate()
{
    pages.clear();
    tables.clear();
    QAbstractTextDocumentLayout* lay = body->documentLayout();
    const qreal docHeight = lay->documentSize().height();
    const QRectF area = content();
    // The body gets what remains after the header and footer, but never less than a quarter of the
    // content height. E.g. a 280 px content area with 230 px of bands gets 70 px, not 50.
    const qreal bodyHeight = std::max(area.height() - headerHeight - footerHeight, area.height() / 4);

    std::vector<Break> breaks;
    qreal prevBottom = 0;
    bool first = true;
    bool forceNext = false;
    // Gathers the vertical extent of all blocks of a cell, skipping trailing empty blocks that
    // have no true place; returns false for a cell with none.
    auto cellBlocks = [&](const QTextTableCell& cell, qreal* top, qreal* bottom) {
        bool any = false;
        QTextBlock b = body->findBlock(cell.firstPosition());
        for (; b.isValid() && b.position() <= cell.lastPosition(); b = b.next()) {
            if (b.length() <= 1 && isTrailingBlock(b))
                continue;
            const QRectF r = lay->blockBoundingRect(b);
            if (!any) {
                *top = r.top();
                *bottom = r.bottom();
                any = true;
            } else {
                *top = std::min(*top, r.top());
                *bottom = std::max(*bottom, r.bottom());
            }
        }
        return any;
    };

    for (auto it = body->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            // A frame breaks before itself when it asks to, or when the item before it asked for a
            // break after.
            const bool forced =
                forceNext || (frame->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
            forceNext = frame->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
            QTextTable* table = qobject_cast<QTextTable*>(frame);
            if (!table) {
                // A frame that is not a table is kept whole: it gets one break before it at the
                // previous bottom and none inside.
                qreal top = prevBottom, bottom = prevBottom;
                QTextBlock b = body->findBlock(frame->firstPosition());
                for (; b.isValid() && b.position() <= frame->lastPosition(); b = b.next())
                    bottom = std::max(bottom, lay->blockBoundingRect(b).bottom());
                // The first item gets no break before it; one there would make an empty first
                // page.
                if (!first)
                    breaks.push_back({prevBottom, prevBottom, forced, -1});
                Q_UNUSED(top);
                prevBottom = bottom;
                first = false;
                continue;
            }
            const int rows = table->rows();
            const int cols = table->columns();
            if (rows == 0)
                continue;
            // Sentinel edges mark rows that no cell has measured yet; the loop below replaces any
            // that remain.
            std::vector<qreal> top(rows, 1e12), bottom(rows, -1e12);
            std::vector<bool> joined(rows, false); // row r and r + 1 share a cell
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (!cell.isValid() || cell.row() != r || cell.column() != c)
                        continue;
                    // A cell spanning rows r to last marks rows r to last-1 joined, so no break
                    // falls inside it. Its top counts for row r and its bottom for row last; e.g.
                    // rowSpan 3 at row 2 joins rows 2 and 3.
                    const int last = r + std::max(1, cell.rowSpan()) - 1;
                    for (int k = r; k < last && k < rows; ++k)
                        joined[k] = true;
                    qreal t = 0, b = 0;
                    if (!cellBlocks(cell, &t, &b))
                        continue;
                    top[r] = std::min(top[r], t);
                    bottom[std::min(last, rows - 1)] = std::max(bottom[std::min(last, rows - 1)], b);
                }
            }
            // Rows without content of their own take their neighbours' edges.
            for (int r = 0; r < rows; ++r) {
                if (top[r] > 1e11)
                    top[r] = r > 0 ? bottom[r - 1] : prevBottom;
                if (bottom[r] < -1e11)
                    bottom[r] = top[r];
            }
            const QTextTableFormat fmt = table->format();
            // Adds room for the padding, the border on both sides and the spacing, so the table's
            // span includes its frame lines and not just the text.
            const qreal deco = std::max<qreal>(fmt.cellPadding(), 0) + 2 * std::max<qreal>(fmt.border(), 0) +
                               std::max<qreal>(fmt.cellSpacing(), 0);
            // A break between rows r and r+1 falls midway between row r's text bottom and row
            // r+1's text top.
            auto boundary = [&](int r) { return (bottom[r] + top[r + 1]) / 2; };
            TableSpan span;
            // The table's top never goes above the bottom of the content before it.
            span.top = std::max(prevBottom, top[0] - deco);
            span.bottom = bottom[rows - 1] + deco;
            const int headerRows = std::min(fmt.headerRowCount(), rows);
            // headerBottom stays 0 when the table has no header rows or only header rows; 0 means
            // no header is repeated.
            if (headerRows > 0 && headerRows < rows)
                span.headerBottom = boundary(headerRows - 1);
            const int index = int(tables.size());
            tables.push_back(span);
            if (!first)
                breaks.push_back({prevBottom, prevBottom, forced, -1});
            // Breaks go only between body rows and never after a joined row. E.g. 1 header row and
            // 4 rows offer breaks after rows 1 and 2.
            for (int r = std::max(headerRows, 0); r + 1 < rows; ++r) {
                if (joined[r])
                    continue;
                const qreal at = boundary(r);
                // Without a repeated header the next page starts a little higher,
                // so the row keeps the line above it.
                const qreal resume = span.headerBottom > 0 ? at : (bottom[r] + at) / 2;
                // The break names the table only when its header can be repeated on the next page.
                breaks.push_back({at, resume, false, span.headerBottom > 0 ? index : -1});
            }
            prevBottom = std::max(prevBottom, span.bottom);
            first = false;
            continue;
        }
        const QTextBlock b = it.currentBlock();
        // Empty blocks next to tables get no true place from the layout; an
        // empty block carries nothing to print anyway.
        if (!b.isValid() || !b.layout() || b.length() <= 1)
            continue;
        const QRectF r = lay->blockBoundingRect(b);
        // A block whose top lies above the previous bottom is inside a table or frame already
        // handled, so it is skipped.
        if (r.top() < prevBottom - 0.5)
            continue;
        const QTextFormat::PageBreakFlags policy = b.blockFormat().pageBreakPolicy();
        const bool forced = forceNext || (policy & QTextFormat::PageBreak_AlwaysBefore);
        forceNext = policy & QTextFormat::PageBreak_AlwaysAfter;
        if (!first)
            breaks.push_back({r.top(), r.top(), forced, -1});
        const QTextLayout* tl = b.layout();
        // Every line end but the last is a break, so a paragraph may split between lines; the next
        // item's break covers the end of the last line.
        for (int i = 0; i + 1 < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const qreal y = r.top() + line.y() + line.height();
            breaks.push_back({y, y, false, -1});
        }
        prevBottom = std::max(prevBottom, r.bottom());
        first = false;
    }
    // The stable sort keeps breaks at the same y in the order they were added.
    std::stable_sort(breaks.begin(), breaks.end(), [](const Break& a, const Break& b) { return a.at < b.at; });

    // Line ends anywhere: the last resort inside something taller than a page,
    // gathered when first needed.
    std::vector<qreal> lineEnds;
    bool haveLineEnds = false;
    auto gatherLineEnds = [&] {
        haveLineEnds = true;
        for (QTextBlock b = body->begin(); b.isValid(); b = b.next()) {
            if (!b.layout() || b.length() <= 1)
                continue;
            const QRectF r = lay->blockBoundingRect(b);
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QTextLine line = b.layout()->lineAt(i);
                lineEnds.push_back(r.top() + line.y() + line.height());
            }
        }
        std::sort(lineEnds.begin(), lineEnds.end());
    };

    // Finds a table whose body, past its header and with half a pixel of slack, contains y, so a
    // cut at a line end still repeats that table's header.
    auto tableBodyAt = [this](qreal y) {
        for (size_t t = 0; t < tables.size(); ++t)
            if (tables[t].headerBottom > 0 && y > tables[t].headerBottom + 0.5 && y < tables[t].bottom - 0.5)
                return int(t);
        return -1;
    };

    const qreal end = std::max<qreal>(docHeight, 0);
    qreal start = 0;
    int repeat = -1; // the table whose header heads the next page
    constexpr qreal eps = 0.5;
    while (true) {
        Page page;
        qreal avail = bodyHeight;
        // The header is repeated only when it is shorter than half the body height; a taller one
        // would leave too little room for rows.
        if (repeat >= 0) {
            const TableSpan& t = tables[size_t(repeat)];
            const qreal h = t.headerBottom - t.top;
            if (h > 0 && h < bodyHeight / 2) {
                page.slices.push_back({t.top, t.headerBottom});
                avail -= h;
            }
        }
        const qreal limit = start + avail;
        const Break* chosen = nullptr;
        const Break* forced = nullptr;
        // Keeps the last break after start that is within the limit, which fills the page. The
        // first forced break stops the search, but one at the very end is not used, so it makes no
        // blank last page.
        for (const Break& b : breaks) {
            if (b.at <= start + eps)
                continue;
            if (b.at > limit)
                break;
            if (b.forced && b.at < end - eps) {
                forced = &b;
                break;
            }
            chosen = &b;
        }
        // When the rest fits and nothing forces a break, the rest becomes the last page. An almost
        // empty rest is still added if it is the only page or the page carries a repeated header.
        if (!forced && limit >= end - eps) {
            if (end - start > eps || pages.empty() || page.slices.size() > 0)
                page.slices.push_back({start, std::max(start, end)});
            pages.push_back(std::move(page));
            break;
        }
        if (forced)
            chosen = forced;
        qreal cut, resume;
        if (chosen) {
            cut = chosen->at;
            // resume stays at least eps past start so every page moves forward, even when a
            // break's resume lies before start.
            resume = std::max(start + eps, chosen->resume);
            repeat = chosen->table;
        } else {
            // When no break fits, the cut goes at the last line end within the limit, else at the
            // limit itself, which may cut through a line.
            if (!haveLineEnds)
                gatherLineEnds();
            auto le = std::upper_bound(lineEnds.begin(), lineEnds.end(), limit);
            cut = limit;
            // E.g. start 0, limit 1000 and line ends at 980 and 1010 give a cut at 980.
            if (le != lineEnds.begin() && *(le - 1) > start + eps)
                cut = *(le - 1);
            resume = cut;
            repeat = tableBodyAt(cut);
        }
        page.slices.push_back({start, cut});
        pages.push_back(std::move(page));
        start = resume;
    }
}

void TReport::PaintPage(QPainter* painter, int page) const
{
    if (!d->prepared || page < 0 || page >= PageCount())
        return;
    const QRectF paper = d->paper();
    const QRectF area = d->content();
    const int pages = PageCount();
    painter->save();
    // The body and bands are laid out at d->dpi; scaling by 96/dpi maps them to 1/96 inch, so a
    // layout at 120 dpi draws at 0.8.
    painter->scale(kDpi / d->dpi, kDpi / d->dpi);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    auto drawBand = [&](QTextDocument* doc, qreal y) {
        if (!doc)
            return;
        painter->save();
        // The clip rectangle starts at -area.left() and spans the whole paper width, so content
        // that spills into the side margins still shows.
        painter->translate(area.left(), y);
        doc->drawContents(painter,
                          QRectF(-area.left(), 0, paper.width(), doc->documentLayout()->documentSize().height() + 1));
        painter->restore();
    };
    drawBand(d->band(d->headerHtml, page + 1, pages), area.top());
    // Slices stack under the header. Each is shifted so its top lands at y, and the clip keeps
    // only that slice of the body.
    qreal y = area.top() + d->headerHeight;
    for (const Slice& s : d->pages[size_t(page)].slices) {
        painter->save();
        painter->translate(area.left(), y - s.top);
        d->body->drawContents(painter, QRectF(-area.left(), s.top, paper.width(), s.bottom - s.top));
        painter->restore();
        y += s.bottom - s.top;
    }
    // The footer's top sits footerHeight above the content's bottom edge.
    drawBand(d->band(d->footerHtml, page + 1, pages), area.bottom() - d->footerHeight);
    painter->restore();
}

QString TReport::PageText(int page) const
{
    if (!d->prepared || page < 0 || page >= PageCount())
        return QString();
    struct Piece
    {
        qreal y;
        qreal x;
        QString text;
    };
    std::vector<Piece> pieces;
    auto collect = [&pieces](const std::vector<BlockPlace>& blocks, qreal maxHeight, qreal from, qreal to,
                             qreal shift) {
        // Blocks are sorted by top, so a block reaching into the range starts at most maxHeight
        // above it; the binary search starts there, with 1 px of slack.
        auto first = std::lower_bound(blocks.begin(), blocks.end(), from - maxHeight - 1,
                                      [](const BlockPlace& p, qreal y) { return p.rect.top() < y; });
        for (auto it = first; it != blocks.end() && it->rect.top() <= to; ++it) {
            const QTextBlock& b = it->block;
            const QRectF& r = it->rect;
            if (r.bottom() < from)
                continue;
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QTextLine line = b.layout()->lineAt(i);
                // A line belongs to the range that holds its middle, so a line cut by a slice edge
                // is read on one page only.
                const qreal mid = r.top() + line.y() + line.height() / 2;
                if (mid < from || mid >= to)
                    continue;
                QString t = b.text().mid(line.textStart(), line.textLength());
                t.remove(QChar::LineSeparator);
                t.remove(QChar::ObjectReplacementCharacter);
                t = t.trimmed();
                if (!t.isEmpty())
                    pieces.push_back({r.top() + line.y() + shift, r.left() + line.x(), t});
            }
        }
    };
    const int pages = PageCount();
    const QRectF area = d->content();
    qreal maxHeight = 0;
    if (const QTextDocument* h = d->band(d->headerHtml, page + 1, pages)) {
        const auto places = blockPlaces(h, &maxHeight);
        collect(places, maxHeight, 0, 1e12, area.top());
    }
    // The body's places are built on the first call and reused for later pages.
    if (d->bodyPlaces.empty() && d->body)
        d->bodyPlaces = blockPlaces(d->body.get(), &d->bodyMaxHeight);
    qreal y = area.top() + d->headerHeight;
    for (const Slice& s : d->pages[size_t(page)].slices) {
        // The shift maps body y to page y, just as PaintPage places the slice.
        collect(d->bodyPlaces, d->bodyMaxHeight, s.top, s.bottom, y - s.top);
        y += s.bottom - s.top;
    }
    if (const QTextDocument* f = d->band(d->footerHtml, page + 1, pages)) {
        const auto places = blockPlaces(f, &maxHeight);
        collect(places, maxHeight, 0, 1e12, area.bottom() - d->footerHeight);
    }
    // Pieces within 2 px vertically count as one line and are ordered left to right; other pieces
    // are ordered by y.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (std::abs(a.y - b.y) > 2)
            return a.y < b.y;
        return a.x < b.x;
    });
    QString out;
    qreal lineY = -1e12;
    for (const Piece& p : pieces) {
        // A tab separates pieces on the same line and a newline starts each new line.
        if (std::abs(p.y - lineY) > 2) {
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            lineY = p.y;
        } else {
            out += QLatin1Char('\t');
        }
        out += p.text;
    }
    return out;
}

void TReport::PaintOn(QPrinter* printer) const
{
    if (!d->prepared)
        throw ReportError(QStringLiteral("Rapor hazırlanmadı."));
    QPainter painter;
    if (!painter.begin(printer))
        throw ReportError(QStringLiteral("Yazıcı kullanılamıyor."));
    // PaintPage works in 1/96 inch, so the painter is scaled to the printer's resolution.
    const qreal scale = printer->resolution() / kDpi;
    int from = 0, to = PageCount() - 1;
    // The dialog's pages are 1-based; they are turned 0-based and clamped to the report, and a
    // toPage of 0 means up to the last page.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = std::max(0, printer->fromPage() - 1);
        to = std::min(to, printer->toPage() > 0 ? printer->toPage() - 1 : to);
    }
    for (int p = from; p <= to; ++p) {
        if (p > from)
            printer->newPage();
        painter.save();
        painter.scale(scale, scale);
        PaintPage(&painter, p);
        painter.restore();
    }
    painter.end();
}

void TReport::Print(QPrinter* printer) const
{
    printer->setPageLayout(d->pageLayout);
    // Full-page mode, because PaintPage draws the margins itself from the paper's corner.
    printer->setFullPage(true);
    if (!d->title.isEmpty())
        printer->setDocName(d->title);
    PaintOn(printer);
}

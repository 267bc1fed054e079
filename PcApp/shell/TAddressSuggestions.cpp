/*
 * Keeps a floating list of history entries under the address field. Show fills and sizes the list,
 * Step moves its selection from the keyboard, and a click on a row hides the list and hands the
 * row's address to OnChosen. The delegate paints each row as rich text built by Marked, reading
 * the typed text that Show stored by reference at paint time, so it always marks the latest text.
 * One event filter on the whole application makes hovering select rows and hides the list on any
 * left press outside it.
 */
#include "shell/TAddressSuggestions.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include "engines/embed/TForeignWindows.h"
#include "store/THistory.h"

namespace {

// Each item keeps its address as display text and the page's title under this role, so sorting,
// Step and OnChosen all work on the address.
const int kTitleRole = Qt::UserRole;

// One row: the page's title, then its address in grey, each with the typed text in bold.
class TSuggestionDelegate : public QStyledItemDelegate {
public:
    TSuggestionDelegate(QObject* parent, const QString& typed)
        : QStyledItemDelegate(parent), typed_(typed) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The style draws the row's background and selection from a copy whose text is cleared, so
        // only the rich text drawn below shows any words.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& colors = option.palette;
        const QString title = index.data(kTitleRole).toString();
        const QString address = index.data(Qt::DisplayRole).toString();
        // Halfway between the text and its background, so that it reads on light and dark
        // themes alike.
        const QColor ink = (selected ? colors.highlightedText() : colors.text()).color();
        const QColor ground = (selected ? colors.highlight() : colors.base()).color();
        // For example, black ink on a white ground gives (127, 127, 127), the name "#7f7f7f".
        const QString grey =
            QColor((ink.red() + ground.red()) / 2, (ink.green() + ground.green()) / 2,
                   (ink.blue() + ground.blue()) / 2)
                .name();
        QString html;
        // A blank title leaves only the grey address, with no dash before it.
        if (!title.trimmed().isEmpty())
            html = TAddressSuggestions::Marked(title, typed_) + QStringLiteral(" &mdash; ");
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(grey, TAddressSuggestions::Marked(address, typed_));
        QTextDocument document;
        document.setDefaultFont(option.font);
        document.setDocumentMargin(0);
        // white-space:pre keeps the row on one line with its spaces as they are.
        document.setHtml(QStringLiteral("<span style=\"color:%1; white-space:pre\">%2</span>")
                             .arg(ink.name(), html));
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        painter->save();
        painter->setClipRect(area);
        // Centres the laid-out text vertically in the row, 4 pixels in from each side, clipped so
        // that long text is cut at the row's edge.
        painter->translate(area.left(),
                           area.top() + (area.height() - document.size().height()) / 2);
        document.documentLayout()->draw(painter, QAbstractTextDocumentLayout::PaintContext());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // At least the font's height plus 6 pixels, so rows keep room when the style's own hint is
        // smaller.
        return {size.width(), std::max(size.height(), option.fontMetrics.height() + 6)};
    }

private:
    // Refers to the owner's typed_, which Show updates before it fills the rows.
    const QString& typed_;
};

}  // namespace

TAddressSuggestions::TAddressSuggestions(QWidget* window)
    : QObject(window), window_(window), list_(new QListWidget(window)) {
    TForeignWindows::FloatAbovePages(list_);
    list_->setObjectName(QStringLiteral("bsSkinListBoxHistory"));
    // Rows are ordered by their address text, not by the order of the entries given to Show.
    list_->setSortingEnabled(true);
    list_->setMouseTracking(true);
    // The list never takes focus, so the address field keeps the keyboard while it shows and Step
    // moves the selection instead.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->hide();
    // Lets eventFilter see moves over the rows; mouse tracking above makes them arrive with no
    // button held.
    list_->viewport()->installEventFilter(this);
    list_->setItemDelegate(new TSuggestionDelegate(list_, typed_));
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Hide();
        // Hides before reporting, so OnChosen may show the list again.
        if (item && OnChosen) OnChosen(item->text().toStdString());
    });
    // Presses anywhere in the program, the engines' views included, pass through here.
    qApp->installEventFilter(this);
}

TAddressSuggestions::~TAddressSuggestions() {
    qApp->removeEventFilter(this);
}

void TAddressSuggestions::Show(const std::vector<THistoryInfo>& entries, QWidget* anchor,
                               const QString& typed) {
    // The old rows go and typed_ is stored even when nothing matches.
    list_->clear();
    typed_ = typed.trimmed();
    if (entries.empty()) {
        Hide();
        return;
    }
    for (const THistoryInfo& entry : entries) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.SiteUrl), list_);
        item->setData(kTitleRole, QString::fromStdString(entry.SiteName));
        item->setToolTip(QString::fromStdString(entry.SiteName));
    }
    // The top-left corner is 2 pixels right of the anchor's bottom-left corner, in the window's
    // coordinates; the list is as wide as the anchor.
    const QPoint under = anchor->mapTo(window_, QPoint(2, anchor->height()));
    // Row height comes from the delegate's size hint, or 18 pixels without one; rows of 20, 5
    // entries and a 1-pixel frame give 21 * 5 + 2 = 107 pixels.
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : 18;
    list_->setGeometry(under.x(), under.y(), anchor->width(),
                       (rowHeight + 1) * list_->count() + 2 * list_->frameWidth());
    list_->raise();
    list_->show();
}

QString TAddressSuggestions::Marked(const QString& text, const QString& typed) {
    // An empty needle would be found at the same position again and again, so empty typed text
    // marks nothing.
    if (typed.isEmpty()) return text.toHtmlEscaped();
    QString html;
    int from = 0;
    // Trace "Qt qt" with "qt": at 0 gives "<b>Qt</b>" and from 2; at 3 adds " <b>qt</b>" and from
    // 5; no more matches, so nothing follows.
    for (int at = text.indexOf(typed, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(typed, from, Qt::CaseInsensitive)) {
        html += text.mid(from, at - from).toHtmlEscaped() + QStringLiteral("<b>") +
                text.mid(at, typed.size()).toHtmlEscaped() + QStringLiteral("</b>");
        from = at + typed.size();
    }
    return html + text.mid(from).toHtmlEscaped();
}

void TAddressSuggestions::Hide() {
    list_->hide();
}

bool TAddressSuggestions::IsVisible() const {
    return list_->isVisible();
}

std::string TAddressSuggestions::Step(bool down) {
    const int count = list_->count();
    if (!list_->isVisible() || count == 0) return {};
    const int row = list_->currentRow();
    if (down) {
        // With 3 rows, down from row 2 or from no selection goes to row 0; up from row 0 or none
        // goes to row 2.
        list_->setCurrentRow(row < 0 || row >= count - 1 ? 0 : row + 1);
    } else {
        list_->setCurrentRow(row <= 0 ? count - 1 : row - 1);
    }
    return list_->currentItem()->text().toStdString();
}

bool TAddressSuggestions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
        // Hovering selects the row under the pointer, so Step goes on from there.
        if (QListWidgetItem* item = list_->itemAt(static_cast<QMouseEvent*>(event)->pos()))
            list_->setCurrentItem(item);
    } else if (event->type() == QEvent::MouseButtonPress && list_->isVisible() &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The viewport is a child of list_, so a press on a row does not hide the list before
        // itemClicked fires.
        if (widget && widget != list_ && !list_->isAncestorOf(widget)) Hide();
    }
    // Events always go on to their target; the filter only watches them.
    return false;
}

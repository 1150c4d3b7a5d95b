#include "shell/column_sharer.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace quill::shell {
namespace {

constexpr int kLeastWidth = 60;

}  // namespace

ColumnSharer::ColumnSharer(QTableView& view, int nameColumn, int addressColumn)
    : QObject(&view), view_(view), name_(nameColumn), address_(addressColumn) {
    QHeaderView* header = view_.horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    viewport_ = view_.viewport();
    viewport_->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!fitting_) {
            fit(column);
        }
    });
}

bool ColumnSharer::eventFilter(QObject* watched, QEvent* event) {
    // Only the pointer is compared: the viewport's last events come while the view is
    // already being destroyed, when it can no longer be asked for anything.
    if (event->type() == QEvent::Resize && watched == viewport_) {
        fit(-1);
    }
    return QObject::eventFilter(watched, event);
}

void ColumnSharer::fit(int draggedColumn) {
    QHeaderView* header = view_.horizontalHeader();
    const int room = view_.viewport()->width();
    int used = 0;
    for (int column = 0; column < header->count(); ++column) {
        used += header->sectionSize(column);
    }
    const int extra = room - used;
    if (extra == 0 || room <= 0) {
        return;
    }
    fitting_ = true;
    if (draggedColumn < 0) {
        // The window's size changed: the two long texts share the difference.
        const int toName = extra - extra / 2;
        header->resizeSection(name_, std::max(kLeastWidth, header->sectionSize(name_) + toName));
        header->resizeSection(address_,
                              std::max(kLeastWidth, header->sectionSize(address_) + extra / 2));
    } else {
        const int taker = draggedColumn == name_ ? address_ : name_;
        header->resizeSection(taker, std::max(kLeastWidth, header->sectionSize(taker) + extra));
    }
    fitting_ = false;
}

}  // namespace quill::shell

// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fault_mark_delegate.h"

#include "ui/sales_list_model.h"

#include <QPainter>
#include <QPolygon>

namespace kpxml {

namespace {
// Paints the ordinary cell first, then, where FaultRole is true, lays a red frame and a filled
// triangle in the top right corner over it.
constexpr int CornerSize = 7;
} // namespace

void FaultMarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(SalesListModel::FaultRole).toBool())
        return;
    // The view's painter goes on to other cells, so pen and brush are put back afterwards.
    painter->save();
    const QRect r = option.rect;
    painter->setPen(QPen(Qt::red, 1));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's size: 99 wide here fills a
    // cell of 100.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::red);
    const QPoint topRight = r.topRight();
    painter->drawPolygon(
        QPolygon({topRight, topRight - QPoint(CornerSize, 0), topRight + QPoint(0, CornerSize)}));
    painter->restore();
}

} // namespace kpxml

// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_font.h"

#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace kpxml {

QFont windowFont(int pixelSize)
{
    // Looked up on the first call and kept for the rest of the run. The font database needs the
    // application object, so no font may be asked for before that exists.
    static const QString family = [] {
        const QString tahoma = QStringLiteral("Tahoma");
        if (QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive))
            return tahoma;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    QFont font(family);
    font.setPixelSize(pixelSize);
    // Chinese characters come from the fallback fonts (Noto CJK on Debian).
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void setFieldLook(QWidget *field)
{
    // Starts from the field's own palette, so the colours not set here stay. Both text roles are
    // set because edits draw with Text, while a drop-down may draw its caption with ButtonText.
    QPalette palette = field->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Qt::blue);
        palette.setColor(group, QPalette::ButtonText, Qt::blue);
    }
    field->setPalette(palette);
    field->setFont(windowFont(11));
}

} // namespace kpxml

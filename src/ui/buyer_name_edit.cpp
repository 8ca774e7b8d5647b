// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/buyer_name_edit.h"

namespace kpxml {

// Compares the text before and after the base class handles a key press or input-method event, and
// emits typed only when the two differ.
BuyerNameEdit::BuyerNameEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void BuyerNameEdit::keyPressEvent(QKeyEvent *event)
{
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    if (text() != before)
        emit typed(text());
}

void BuyerNameEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed is not part of text(), so it counts only once committed.
    const QString before = text();
    QLineEdit::inputMethodEvent(event);
    if (text() != before)
        emit typed(text());
}

} // namespace kpxml

// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace kpxml {

// The edit field of the buyer-name combo. It reports every change the user makes by typing
// (keys or an input method), after the combo's inline completion has run, so the window can tell
// when typing has completed a listed name.
class BuyerNameEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyerNameEdit)

public:
    explicit BuyerNameEdit(QWidget *parent = nullptr);

signals:
    void typed(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
};

} // namespace kpxml

// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/file_dialog.h"

#include <QFileDialog>

namespace kpxml {

// Forwards both pickers to Qt's static modal dialogs, so a call returns only once the user has
// chosen or cancelled.
QString QtFileDialog::openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString QtFileDialog::existingFolder(QWidget *parent, const QString &title,
                                     const QString &startFolder)
{
    // A cancel yields a null string, not startFolder, so the caller can tell it from a choice.
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

} // namespace kpxml

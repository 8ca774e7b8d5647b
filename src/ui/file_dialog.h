// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace kpxml {

// Picking a file to open or a folder; tests answer it themselves.
class FileDialog
{
public:
    virtual ~FileDialog() = default;
    // The chosen file's path, or empty text when the user cancels.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
    // The chosen folder's path, starting in startFolder, or empty text when the user cancels.
    virtual QString existingFolder(QWidget *parent, const QString &title,
                                   const QString &startFolder) = 0;
};

// The toolkit's file-open dialog: no initial folder, no default suffix, no other option.
class QtFileDialog final : public FileDialog
{
public:
    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &title,
                           const QString &startFolder) override;
};

} // namespace kpxml

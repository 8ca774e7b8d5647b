// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct _xmlCharEncodingHandler;

namespace kpxml {

// libxml2's encoder to GBK, or nullptr when the system has none. On Linux it is libxml2's own,
// through iconv. On Windows, where libxml2 is built without iconv, it is one built here on
// Windows' code page 936, made to write exactly the bytes the Linux build writes.
_xmlCharEncodingHandler *gbkEncodingHandler();

} // namespace kpxml

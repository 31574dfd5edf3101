// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The functions of libUEMF, which checks the layout of EMF records: the library is opened
// at the first call (system/LazyLibrary.h).
#include "system/LazyLibrary.h"

#include <uemf.h>
#include <uemf_safe.h>

#define QW_UEMF_FUNCTIONS(X) X(U_emf_record_safe)

namespace qw {

struct UemfCalls {
    QW_UEMF_FUNCTIONS(QW_LAZY_FIELD)
};

// The table, filled at the first call. Throws qw::Exception when the library cannot be opened.
const UemfCalls& Uemf();

} // namespace qw

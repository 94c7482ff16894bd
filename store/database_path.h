// The current database path, in the system code page and in UTF-8 for SQLite.
#pragma once

#include "app/base/base.h"

extern OwnedString DatabasePathAnsi;
extern OwnedString DatabasePathUtf8;

// Static construction of both paths (empty), each with its exit function.
void ConstructDatabasePath();

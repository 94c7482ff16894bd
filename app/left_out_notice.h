// The one balloon that tells the user how many rows of the current database
// are in no count (values no match can have, written by another tool): once
// per file, and again only when more such rows come.
#pragma once

#include <stdint.h>

#include "store/store.h"

// Called with the refreshes' callers (after every capture and retry).
void UpdateLeftOutNotice(const Store& store);

// The decision itself: the text to show for this file and count, or null
// when there is nothing new to tell. Remembers what it told.
const char* NextLeftOutNotice(const char* databasePath, int64_t leftOut, char (&text)[256]);

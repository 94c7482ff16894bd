/*
 * Gives the character number for each slot; slot 1 holds 2.
 */
#include "base/match_record.h"

const int kSlotToCharacter[kCharacterCount] = {0, 2, 5, 1, 3, 6, 7, 4, 8, 10, 11, 9, 12, 13, 14};

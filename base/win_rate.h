// Win rates in the two forms the windows show.
#pragma once

// The grid form of the standard window and the HTML export: wins per games
// in hundredths of a percent, rounded half up, as "66.67%"; "--.--%" without
// games. out holds at least 16 bytes.
void FormatGridRate(char* out, int wins, int losses);

// The list form of the Q-IB, detail and opponent-profile lists, in whole
// percent: MulDiv(wins, 100, total) with a total of 0 counted as 1.
int ListWinRate(int wins, int losses);

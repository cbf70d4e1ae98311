// Hand-written room files and what each of the two readers makes of them: the main window's
// table and the expert dialog's four rows.
#pragma once

#include <array>
#include <string>

struct ExpectedRow {
    std::string alias;
    std::string address;
    int multicast = 0;
    int visible = 0;
};

struct RoomFixture {
    const char* name;  // also the room's file name
    std::string bytes;
    std::array<ExpectedRow, 4> table;   // the main window's reading
    std::array<ExpectedRow, 4> dialog;  // the dialog's reading
};

inline const std::string kLongWord(50, 'x');

inline const RoomFixture kRoomFixtures[] = {
    {"rows-one-and-three",
     // As the dialog writes rows 1 and 3: two lines.
     "hall 10.0.0.1 0 1\r\nstage 10.0.0.3:8554 1 1\r\n",
     {{{"hall", "10.0.0.1", 0, 1}, {"stage", "10.0.0.3:8554", 1, 1}, {}, {}}},
     {{{"hall", "10.0.0.1", 0, 1}, {"stage", "10.0.0.3:8554", 1, 1}, {"", "", 0, 1}, {"", "", 0, 1}}}},
    {"first-line-without-flags",
     // The main window gives a line without flags those of the line before (the first: 0 and 0);
     // the dialog gives the first row visible 0 and later rows visible 1.
     "board 192.168.1.5\r\ndesk 192.168.1.6 1 1\r\nwall 192.168.1.7\r\n",
     {{{"board", "192.168.1.5", 0, 0}, {"desk", "192.168.1.6", 1, 1}, {"wall", "192.168.1.7", 1, 1}, {}}},
     {{{"board", "192.168.1.5", 0, 0}, {"desk", "192.168.1.6", 1, 1}, {"wall", "192.168.1.7", 0, 1}, {"", "", 0, 1}}}},
    {"six-lines",
     "a1 h1 0 1\r\na2 h2 1 1\r\na3 h3 0 0\r\na4 h4 1 0\r\na5 h5 1 1\r\na6 h6 0 1\r\n",
     {{{"a1", "h1", 0, 1}, {"a2", "h2", 1, 1}, {"a3", "h3", 0, 0}, {"a4", "h4", 1, 0}}},
     {{{"a1", "h1", 0, 1}, {"a2", "h2", 1, 1}, {"a3", "h3", 0, 0}, {"a4", "h4", 1, 0}}}},
    {"visible-two",
     "cam1 srv 0 2\r\n",
     {{{"cam1", "srv", 0, 2}, {}, {}, {}}},
     {{{"cam1", "srv", 0, 2}, {"", "", 0, 1}, {"", "", 0, 1}, {"", "", 0, 1}}}},
    {"tabs-no-final-line-end",
     "cam1\tsrv1\t1\t1\ncam2\t \tsrv2  0\t1",
     {{{"cam1", "srv1", 1, 1}, {"cam2", "srv2", 0, 1}, {}, {}}},
     {{{"cam1", "srv1", 1, 1}, {"cam2", "srv2", 0, 1}, {"", "", 0, 1}, {"", "", 0, 1}}}},
    {"overlong-word",
     // Cut to the 40-byte field: 39 bytes and the terminating zero.
     kLongWord + " " + kLongWord + " 1 1\r\n",
     {{{std::string(39, 'x'), std::string(39, 'x'), 1, 1}, {}, {}, {}}},
     {{{std::string(39, 'x'), std::string(39, 'x'), 1, 1}, {"", "", 0, 1}, {"", "", 0, 1}, {"", "", 0, 1}}}},
    {"flag-no-integer",
     // "1x" is no integer: the row ends and the word begins the next row.
     "cam1 srv 1x 1\r\n",
     {{{"cam1", "srv", 0, 0}, {"1x", "1", 0, 0}, {}, {}}},
     {{{"cam1", "srv", 0, 0}, {"1x", "1", 0, 1}, {"", "", 0, 1}, {"", "", 0, 1}}}},
    {"line-without-visible",
     "c1 h1 1 1\r\nc2 h2 0\r\nc3 h3 1 0\r\n",
     {{{"c1", "h1", 1, 1}, {"c2", "h2", 0, 1}, {"c3", "h3", 1, 0}, {}}},
     {{{"c1", "h1", 1, 1}, {"c2", "h2", 0, 1}, {"c3", "h3", 1, 0}, {"", "", 0, 1}}}},
    {"alias-alone-at-the-end",
     // The main window's row keeps the address of the row before; the dialog's stays empty.
     "c1 h1 1 1\r\nc2",
     {{{"c1", "h1", 1, 1}, {"c2", "h1", 1, 1}, {}, {}}},
     {{{"c1", "h1", 1, 1}, {"c2", "", 0, 1}, {"", "", 0, 1}, {"", "", 0, 1}}}},
    {"signed-flags",
     "c1 h1 +1 -1\r\n",
     {{{"c1", "h1", 1, -1}, {}, {}, {}}},
     {{{"c1", "h1", 1, -1}, {"", "", 0, 1}, {"", "", 0, 1}, {"", "", 0, 1}}}},
    {"empty",
     "",
     {{{}, {}, {}, {}}},
     {{{"", "", 0, 0}, {"", "", 0, 1}, {"", "", 0, 1}, {"", "", 0, 1}}}},
};

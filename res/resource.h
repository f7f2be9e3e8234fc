/* Resource ids of the filter module, written once for the resource script and for the code
 * that loads its dialogs and strings. Plain #defines of numbers, so that windres and the C++
 * compiler both read them. */
#ifndef TABULOR_RESOURCE_H
#define TABULOR_RESOURCE_H

/* Dialog templates. */
#define IDD_ABOUT 100
#define IDD_EXPORT_OPTIONS 1001
#define IDD_HELP 201

/* Controls without an id of their own (texts, pictures, the group box). */
#define IDC_STATIC (-1)

/* About box: its only button is the standard OK (1). */
#define IDC_ABOUT_OK 1

/* Export options. */
#define IDC_ALL_DOCUMENTS 1019
#define IDC_SELECTED_DOCUMENTS 1020
#define IDC_OPTIONS_OK 1021
#define IDC_OPTIONS_CANCEL 1022
#define IDC_OPTIONS_HELP 1023

/* Help. */
#define IDC_HELP_OK 2022
#define IDC_HELP_TEXT 2023

/* Pictures of the About box: the banner mark below the texts, the small logo at the left. */
#define IDB_BANNER_MARK 104
#define IDB_LOGO 105

/* Numbered messages: each number is both the string's id and the status the library returns. */
#define MSG_OPEN_OUTPUT_FILE 13184
#define MSG_NO_SELECTION_LIST 13185
#define MSG_NULL_DATABASE 13186
/* Never returned: every column without an item name goes on to its formula. The string
 * stays in the table, which a host may load by number like the others. */
#define MSG_NO_ITEM_NAME 13187
#define MSG_OPEN_NOTE 13188
#define MSG_CLOSE_NOTE 13189
#define MSG_WRITE_OUTPUT_FILE 13190
#define MSG_TOO_MANY_COLUMNS 13191
#define MSG_LOCK_FAILED 13192
#define MSG_MALFORMED_RESULT 13193

#endif

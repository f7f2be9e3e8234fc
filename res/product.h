/* The product's names and the maker's site, written once for the resource script (the
 * About box, the version resource) and for the library's code (the page head and banner).
 * Plain #defines of string literals, so that both windres and the C++ compiler read them. */
#ifndef TABULOR_PRODUCT_H
#define TABULOR_PRODUCT_H

#define TABULOR_MAKER "Korvane"
#define TABULOR_PRODUCT "Tabulor for Lotus Notes"
#define TABULOR_VERSION_TEXT "2.0"
#define TABULOR_SITE_HOST "www.korvane.example"
#define TABULOR_SITE_URL "http://www.korvane.example/"

#endif

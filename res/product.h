/* The product's names and the maker's site, written once for the resource script (the
 * About box, the version resource) and for the library's code (the page head and banner).
 * Plain #defines of string literals, so that both windres and the C++ compiler read them. */
#ifndef TABULOR_PRODUCT_H
#define TABULOR_PRODUCT_H

#define TABULOR_MAKER "Korvane"
#define TABULOR_PRODUCT "Tabulor for Lotus Notes"
/* The version as numbers (the version resource) and as text (the About box, the page). */
#define TABULOR_VERSION_MAJOR 2
#define TABULOR_VERSION_MINOR 0
#define TABULOR_STRINGIZE_(x) #x
#define TABULOR_STRINGIZE(x) TABULOR_STRINGIZE_(x)
#define TABULOR_VERSION_TEXT TABULOR_STRINGIZE(TABULOR_VERSION_MAJOR) "." TABULOR_STRINGIZE(TABULOR_VERSION_MINOR)
/* The version resource's version, with the build number the build derives from the commit
 * (TABULOR_VERSION_BUILD, in the generated build_number.h that only the resource script
 * includes), e.g. "2.0.312", and for a private build the commit after it, e.g.
 * "2.0.312-g1a2b3c4d5e6f" (TABULOR_VERSION_SUFFIX). The About box and the page keep the
 * version text above. */
#define TABULOR_VERSION_FULL_TEXT \
    TABULOR_VERSION_TEXT "." TABULOR_STRINGIZE(TABULOR_VERSION_BUILD) TABULOR_VERSION_SUFFIX
#define TABULOR_SITE_HOST "korvane.example"
#define TABULOR_SITE_URL "http://korvane.example/"

#endif

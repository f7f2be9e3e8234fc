/* The pieces of markup and fixed text that make up the page, each written once, and the
 * extension the page's file name gets. The page is the pieces one after another, with
 * nothing between them. They are string literals, so the pieces that always follow one
 * another are joined at compile time and written whole. The filter writes them; the host
 * reads a page back by them. */
#ifndef TABULOR_PAGE_PIECES_H
#define TABULOR_PAGE_PIECES_H

#include "product.h"

/* Appended to the file name the user gave: the page is that name with this extension. */
#define PAGE_FILE_SUFFIX ".html"

#define PAGE_FONT_START "<font color='#4169E1'>"
#define PAGE_FONT_END "</font>"

/* Head. */
#define PAGE_HTML_START "<html>"
#define PAGE_AUTHOR "<head><meta name='Author' content='" TABULOR_MAKER "'>"
#define PAGE_GENERATOR "<meta name='generator' content='" TABULOR_MAKER " - " TABULOR_PRODUCT "'>"
#define PAGE_TITLE "<title>" TABULOR_PRODUCT " V " TABULOR_VERSION_TEXT "</title></head>"
#define PAGE_BODY_START "<body bgcolor='#FFFFE2'>"
/* The banner: the maker's site as an absolute URL in the link (an unquoted attribute value)
 * and as its bare host name in the link text. */
#define PAGE_BANNER                                                                                       \
    "<center><H2><font color='#FF0000'>" TABULOR_MAKER " <a href=" TABULOR_SITE_URL ">" TABULOR_SITE_HOST \
    "</a> - Tabulor V " TABULOR_VERSION_TEXT " - June 2004, Windows NT/Intel</font></H2></center>"
#define PAGE_TABLE_START "<table width='100%' border='1' cellpadding='0' cellspacing='0'>"
#define PAGE_TITLES_START "<thead bgcolor='#BBDDFF'>"
#define PAGE_TITLES_END "</thead>"

/* Rows and cells, for the title row and the data rows alike. */
#define PAGE_ROW_START "<tr>"
#define PAGE_ROW_END "</tr>"
#define PAGE_CELL_START "<td align='center'>"
#define PAGE_CELL_END "</td>"
#define PAGE_TITLE_FONT_START "<b>" PAGE_FONT_START
#define PAGE_TITLE_FONT_END PAGE_FONT_END "</b>"

/* End. */
#define PAGE_TABLE_END "</table>"
#define PAGE_BODY_END "</body>"
#define PAGE_HTML_END "</html>"

/* The runs of pieces written together. */
#define PAGE_HEAD                                                                                      \
    PAGE_HTML_START PAGE_AUTHOR PAGE_GENERATOR PAGE_TITLE PAGE_BODY_START PAGE_BANNER PAGE_TABLE_START \
        PAGE_TITLES_START PAGE_ROW_START
#define PAGE_TITLE_CELL_START PAGE_CELL_START PAGE_TITLE_FONT_START
#define PAGE_TITLE_CELL_END PAGE_TITLE_FONT_END PAGE_CELL_END
#define PAGE_TITLE_ROW_END PAGE_ROW_END PAGE_TITLES_END
#define PAGE_DATA_CELL_START PAGE_CELL_START PAGE_FONT_START
#define PAGE_DATA_CELL_END PAGE_FONT_END PAGE_CELL_END
#define PAGE_END PAGE_TABLE_END PAGE_BODY_END PAGE_HTML_END

/* Written instead of the titles' source when the host's descriptor array cannot be locked;
 * it comes before the page starts. */
#define PAGE_NO_DESCRIPTORS "pColDesc este NULL"

#endif

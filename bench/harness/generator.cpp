// The generated order book: one row of cells a note, written both as a description and as
// SQL, from the same values in the same order.
#include "generator.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace bench {
namespace {

// Some of these values need escaping: the apostrophe in O'Fallon for SQL, the quotes in the Gear
// product for JSON, and the angle brackets and ampersands in other products for HTML.
const char* const kCities[] = {"Springfield", "Shelbyville",      "O'Fallon", "Capital City",
                               "Ogdenville",  "North Haverbrook", "Brockway"};
const char* const kProducts[] = {"Widget <XL>", "Gadget", "Sprocket & nut", "Flange",  "Gear \"heavy\"", "Bolt",
                                 "Spring",      "Valve",  "Hinge",          "Bracket", "Washer"};
const char* const kStatuses[] = {"open", "shipped", "on hold"};

// The array's length comes from its type, so lists can grow without a count to update. The index
// wraps: 8 in the seven cities gives the second, Shelbyville. It must not be negative.
template <std::size_t N>
const char* Pick(const char* const (&list)[N], long i) {
    return list[static_cast<std::size_t>(i) % N];
}

// One order's cells, as the core's default formats show them.
struct Order {
    // Only WriteSql uses this number; the description takes its IDs from NoteIds.
    long id;
    std::string customer, city, product, status, note, price, ordered;
    long quantity;
};

// Everything follows from i alone, with nothing random, so the two writers can call this
// separately and still get the same cells for the same row.
Order MakeOrder(long i) {
    Order o;
    o.id = i + 1;
    o.customer = "Customer & Co " + std::to_string(i);
    o.city = Pick(kCities, i);
    // Steps of 7 share no factor with the 11 products, so every product comes up once in 11 rows,
    // in an order unlike that of the cities.
    o.product = Pick(kProducts, i * 7);
    o.status = Pick(kStatuses, i / 3);
    o.note = "Order " + std::to_string(i) + " of batch " + std::to_string(i / 100);
    // Runs from 0 to 22, which reaches all three outcomes of the size formula: above 10, above 5,
    // and the rest.
    o.quantity = i % 23;
    // Quarters are exact in binary, so the general format writes them without noise.
    long quarters = (i % 4000) + 2;
    // Whole part and fraction are put together from integers. Row 5 has 7 quarters, giving "1" and
    // ".75"; row 0 has 2, giving "0.5".
    o.price = std::to_string(quarters / 4);
    static const char* const kFractions[] = {"", ".25", ".5", ".75"};
    o.price += kFractions[quarters % 4];
    char date[16];
    // Days stop at 28, so every month has them. WriteDescription repeats this arithmetic for its
    // time item, and the two must change together: row 13 is 02/14/2004 here and 2004-02-14 there.
    std::snprintf(date, sizeof date, "%02ld/%02ld/2004", 1 + i % 12, 1 + i % 28);
    o.ordered = date;
    return o;
}

// Escapes only quotes and backslashes. Control characters would pass through and make the JSON
// invalid, so the texts given to it must hold none.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Doubles each apostrophe, so O'Fallon becomes 'O''Fallon'.
std::string SqlText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

// Runs parallel to kFormulaSql: the same index must compute the same text in both, or the compared
// pages would differ. The loops over these lists use % 3, so a fourth formula needs that changed
// too.
const char* const kFormulas[] = {"@Text(Quantity)", "City + \" / \" + Product",
                                 "@If(Quantity > 10; \"bulk\"; Quantity > 5; \"medium\"; \"small\")"};
const char* const kFormulaSql[] = {
    "CAST(Quantity AS TEXT)", "City || ' / ' || Product",
    "CASE WHEN Quantity > 10 THEN 'bulk' WHEN Quantity > 5 THEN 'medium' ELSE 'small' END"};

// The name goes in unescaped, both as title and as item, so it must not contain quotes or
// backslashes.
std::string ItemColumn(const char* name) {
    return std::string("{\"title\": \"") + name + "\", \"item\": \"" + name + "\"}";
}

// Title and formula are escaped here, since the formulas contain quoted strings.
std::string FormulaColumn(const std::string& title, const char* formula) {
    return "{\"title\": " + JsonText(title) + ", \"formula\": " + JsonText(formula) + "}";
}

// A name `length` characters long that differs from the others in its last characters only:
// the note's number, or "none" for the name no note holds.
std::string LongName(int length, long note) {
    // Length 8 with note 42 gives "LLLLLL42", and with -1 "LLLLnone". At least one L is kept, so a
    // length no greater than the tail's gives a name longer than asked for.
    std::string tail = note < 0 ? "none" : std::to_string(note);
    return std::string(static_cast<std::size_t>(std::max<int>(length - static_cast<int>(tail.size()), 1)), 'L') + tail;
}

std::string Columns(const GeneratedView& view) {
    std::string columns;
    auto add = [&](const std::string& column) { columns += (columns.empty() ? "" : ", ") + column; };
    // What view.columns counts depends on the shape: formula columns, names within one formula,
    // item columns, or the characters of a long name. Items and Mixed ignore it.
    switch (view.shape) {
        case ViewShape::Items:
            for (const char* name : {"Customer", "City", "Product", "Status", "Note", "Quantity", "Price", "Ordered"}) {
                add(ItemColumn(name));
            }
            break;
        case ViewShape::Mixed:
            for (const char* name : {"Customer", "City", "Product", "Status", "Quantity"}) {
                add(ItemColumn(name));
            }
            add(FormulaColumn("Quantity text", kFormulas[0]));
            add(FormulaColumn("Where", kFormulas[1]));
            add(FormulaColumn("Size", kFormulas[2]));
            break;
        case ViewShape::Formulas:
            for (int c = 0; c < view.columns; ++c) {
                add(FormulaColumn("F" + std::to_string(c + 1), kFormulas[c % 3]));
            }
            break;
        case ViewShape::MissingNames: {
            // The recursive call returns the eight mixed columns already joined, and they are
            // added as one piece with the extra column after them.
            add(Columns(GeneratedView{ViewShape::Mixed}));
            std::string formula;
            for (int n = 0; n < view.columns; ++n) {
                // With three names the formula reads "M0; M1; M2", and none of these is an item
                // the notes hold.
                formula += (n == 0 ? "M" : "; M") + std::to_string(n);
            }
            add(FormulaColumn("Missing", formula.c_str()));
            break;
        }
        case ViewShape::MissingColumns:
            for (int c = 0; c < view.columns; ++c) {
                add(ItemColumn(("Missing" + std::to_string(c)).c_str()));
            }
            break;
        case ViewShape::LongNames:
            add(ItemColumn("Customer"));
            // The name ending in "none" is as long as the names the notes carry but matches none
            // of them, so the lookup has to compare to the end to tell them apart.
            add(ItemColumn(LongName(view.columns, -1).c_str()));
            break;
    }
    return columns;
}

}  // namespace

// Each pattern returns its IDs in ascending order, and WriteDescription gives the i-th ID to the
// i-th order. Rows sorted by ID therefore keep the order of the SQL rows, which are numbered from
// 1.
std::vector<uint32_t> NoteIds(int notes, IdPattern pattern) {
    std::vector<uint32_t> ids;
    const auto count = static_cast<uint32_t>(notes);
    switch (pattern) {
        case IdPattern::Sequence:
            for (uint32_t i = 0; i < count; ++i) {
                ids.push_back(i + 1);
            }
            break;
        case IdPattern::SharedStart: {
            // A table of twice the IDs has `places` places; h, below 2^15 to keep bit 31 clear,
            // steps by places / 2^16, so that h << 16 is a multiple of the table's size too.
            uint32_t places = 16;
            // For 100,000 notes this stops at 262,144 places, so the step is 4, there are 8,191
            // usable high halves, and 13 IDs share each, rounded up so that the high halves do not
            // run out.
            while (places < 2 * count) {
                places *= 2;
            }
            const uint32_t step = places > 0x10000u ? places >> 16 : 1;
            const uint32_t highs = 32767 / step;
            const uint32_t per = (count + highs - 1) / highs;
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t h = (i / per + 1) * step;
                // The low half is the high half XORed with a small counter, so folding the halves
                // together leaves only the counter. For h = 4 and counter 1 the ID is 0x00040005,
                // and 4 XOR 5 is 1.
                ids.push_back((h << 16) | ((h ^ (i % per)) & 0xFFFFu));
            }
            // The XOR disturbs the order within one high half: for h = 4 the low halves run 4, 5,
            // 6, 7, then 0.
            std::sort(ids.begin(), ids.end());
            break;
        }
        case IdPattern::SmallProducts: {
            // id = p / 2654435761 modulo 2^32 for products p whose low 19 bits are below `per`.
            uint32_t inverse = 2654435761u;
            // Newton's iteration for the inverse modulo 2^32. An odd number is its own inverse in
            // the lowest 3 bits, and each pass doubles the correct bits: 6, 12, 24, 48. Passes
            // beyond 32 bits change nothing.
            for (int i = 0; i < 5; ++i) {
                inverse *= 2u - 2654435761u * inverse;
            }
            // About half of the products give an ID with bit 31 set and are dropped, so the range
            // allows for twice the count and some spare.
            const uint32_t per = (2 * count) / 8192 + 2;
            for (uint32_t low = 0; low < per && ids.size() < count; ++low) {
                for (uint32_t high = 0; high < 8192 && ids.size() < count; ++high) {
                    // Multiplying this ID by the constant gives back the product, with its small
                    // low bits. The inverse is odd, so different products never give the same ID.
                    uint32_t id = ((high << 19) | low) * inverse;
                    if (id != 0 && id < 0x80000000u) {
                        ids.push_back(id);
                    }
                }
            }
            std::sort(ids.begin(), ids.end());
            break;
        }
    }
    return ids;
}

bool WriteDescription(const std::string& path, int notes, const GeneratedView& view) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        return false;
    }
    const std::vector<uint32_t> ids = NoteIds(notes, view.ids);
    std::fprintf(out, "{\"title\": \"Bench orders\",\n \"view\": {\"title\": \"Orders\", \"columns\": [%s]",
                 Columns(view).c_str());
    // Without this list the view names no entries. The loop tests i before decrementing it, so the
    // unsigned index runs from the last ID to 0 without wrapping, and the last ID is the one
    // written without a comma.
    if (view.descending) {
        std::fputs(",\n  \"entries\": [", out);
        for (std::size_t i = ids.size(); i-- > 0;) {
            std::fprintf(out, "%s%u", i + 1 == ids.size() ? "" : ", ", ids[i]);
        }
        std::fputs("]", out);
    }
    std::fputs("},\n \"notes\": [\n", out);
    for (long i = 0; i < notes; ++i) {
        Order o = MakeOrder(i);
        std::fprintf(out,
                     "%s{\"id\": %u, \"items\": {\"Customer\": %s, \"City\": %s, \"Product\": %s, \"Status\": %s, "
                     "\"Note\": %s, \"Quantity\": %ld, \"Price\": %s, \"Ordered\": {\"time\": \"2004-%02ld-%02ld\"}}}",
                     i == 0 ? "  " : ",\n  ", ids[static_cast<std::size_t>(i)], JsonText(o.customer).c_str(),
                     JsonText(o.city).c_str(), JsonText(o.product).c_str(), JsonText(o.status).c_str(),
                     JsonText(o.note).c_str(), o.quantity, o.price.c_str(), 1 + i % 12, 1 + i % 28);
        if (view.shape == ViewShape::LongNames) {
            // The note's object is still open by its last two characters.
            std::fseek(out, -2, SEEK_CUR);
            // The two characters stepped over close the items and the note; the brace closing the
            // time stays. The long name thus becomes one more item, and both braces are written
            // again after it.
            std::fprintf(out, ", \"%s\": 1}}", LongName(view.columns, i).c_str());
        }
    }
    std::fputs("\n ]\n}\n", out);
    // fclose writes out what is still buffered, so a failure at that point is also reported as
    // false.
    return std::fclose(out) == 0;
}

// All rows go into one transaction, so the database does not commit each insert separately. Price
// and Ordered are stored as text, to be shown exactly as MakeOrder formatted them.
bool WriteSql(const std::string& path, int notes) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        return false;
    }
    std::fputs(
        "CREATE TABLE orders(id INTEGER PRIMARY KEY, Customer TEXT, City TEXT, Product TEXT, Status TEXT, "
        "Note TEXT, Quantity INTEGER, Price TEXT, Ordered TEXT);\nBEGIN;\n",
        out);
    for (long i = 0; i < notes; ++i) {
        Order o = MakeOrder(i);
        std::fprintf(out, "INSERT INTO orders VALUES(%ld,%s,%s,%s,%s,%s,%ld,%s,%s);\n", o.id,
                     SqlText(o.customer).c_str(), SqlText(o.city).c_str(), SqlText(o.product).c_str(),
                     SqlText(o.status).c_str(), SqlText(o.note).c_str(), o.quantity, SqlText(o.price).c_str(),
                     SqlText(o.ordered).c_str());
    }
    std::fputs("COMMIT;\n", out);
    return std::fclose(out) == 0;
}

// The columns must come in the same order as Columns lists them. Sorting is by ascending ID even
// when view.descending is set, since that flag is not consulted here.
std::string SelectFor(const GeneratedView& view) {
    std::string columns;
    switch (view.shape) {
        case ViewShape::Items: columns = "Customer, City, Product, Status, Note, Quantity, Price, Ordered"; break;
        case ViewShape::MissingNames:
        case ViewShape::MissingColumns:
        case ViewShape::LongNames:  // pages that are not compared: the mixed view's query
        case ViewShape::Mixed:
            columns = std::string("Customer, City, Product, Status, Quantity, ") + kFormulaSql[0] + ", " +
                      kFormulaSql[1] + ", " + kFormulaSql[2];
            break;
        case ViewShape::Formulas:
            for (int c = 0; c < view.columns; ++c) {
                columns += (c == 0 ? "" : ", ") + std::string(kFormulaSql[c % 3]);
            }
            break;
    }
    return "SELECT " + columns + " FROM orders ORDER BY id;";
}

}  // namespace bench

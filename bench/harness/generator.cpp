// The generated order book: one row of cells a note, written both as a description and as
// SQL, from the same values in the same order.
#include "generator.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace bench {
namespace {

const char* const kCities[] = {"Springfield", "Shelbyville", "O'Fallon", "Capital City", "Ogdenville", "North Haverbrook",
                               "Brockway"};
const char* const kProducts[] = {"Widget <XL>", "Gadget", "Sprocket & nut", "Flange", "Gear \"heavy\"", "Bolt",
                                 "Spring", "Valve", "Hinge", "Bracket", "Washer"};
const char* const kStatuses[] = {"open", "shipped", "on hold"};

template <std::size_t N>
const char* Pick(const char* const (&list)[N], long i) {
    return list[static_cast<std::size_t>(i) % N];
}

// One order's cells, as the core's default formats show them.
struct Order {
    long id;
    std::string customer, city, product, status, note, price, ordered;
    long quantity;
};

Order MakeOrder(long i) {
    Order o;
    o.id = i + 1;
    o.customer = "Customer & Co " + std::to_string(i);
    o.city = Pick(kCities, i);
    o.product = Pick(kProducts, i * 7);
    o.status = Pick(kStatuses, i / 3);
    o.note = "Order " + std::to_string(i) + " of batch " + std::to_string(i / 100);
    o.quantity = i % 23;
    // Quarters are exact in binary, so the general format writes them without noise.
    long quarters = (i % 4000) + 2;
    o.price = std::to_string(quarters / 4);
    static const char* const kFractions[] = {"", ".25", ".5", ".75"};
    o.price += kFractions[quarters % 4];
    char date[16];
    std::snprintf(date, sizeof date, "%02ld/%02ld/2004", 1 + i % 12, 1 + i % 28);
    o.ordered = date;
    return o;
}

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

const char* const kFormulas[] = {"@Text(Quantity)", "City + \" / \" + Product",
                                 "@If(Quantity > 10; \"bulk\"; Quantity > 5; \"medium\"; \"small\")"};
const char* const kFormulaSql[] = {"CAST(Quantity AS TEXT)", "City || ' / ' || Product",
                                   "CASE WHEN Quantity > 10 THEN 'bulk' WHEN Quantity > 5 THEN 'medium' ELSE 'small' END"};

std::string ItemColumn(const char* name) {
    return std::string("{\"title\": \"") + name + "\", \"item\": \"" + name + "\"}";
}

std::string FormulaColumn(const std::string& title, const char* formula) {
    return "{\"title\": " + JsonText(title) + ", \"formula\": " + JsonText(formula) + "}";
}

// A name `length` characters long that differs from the others in its last characters only:
// the note's number, or "none" for the name no note holds.
std::string LongName(int length, long note) {
    std::string tail = note < 0 ? "none" : std::to_string(note);
    return std::string(static_cast<std::size_t>(std::max<int>(length - static_cast<int>(tail.size()), 1)), 'L') + tail;
}

std::string Columns(const GeneratedView& view) {
    std::string columns;
    auto add = [&](const std::string& column) {
        columns += (columns.empty() ? "" : ", ") + column;
    };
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
            add(Columns(GeneratedView{ViewShape::Mixed}));
            std::string formula;
            for (int n = 0; n < view.columns; ++n) {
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
            add(ItemColumn(LongName(view.columns, -1).c_str()));
            break;
    }
    return columns;
}

}  // namespace

bool WriteDescription(const std::string& path, int notes, const GeneratedView& view) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        return false;
    }
    std::fprintf(out, "{\"title\": \"Bench orders\",\n \"view\": {\"title\": \"Orders\", \"columns\": [%s]},\n \"notes\": [\n",
                 Columns(view).c_str());
    for (long i = 0; i < notes; ++i) {
        Order o = MakeOrder(i);
        std::fprintf(out,
                     "%s{\"id\": %ld, \"items\": {\"Customer\": %s, \"City\": %s, \"Product\": %s, \"Status\": %s, "
                     "\"Note\": %s, \"Quantity\": %ld, \"Price\": %s, \"Ordered\": {\"time\": \"2004-%02ld-%02ld\"}}}",
                     i == 0 ? "  " : ",\n  ", o.id, JsonText(o.customer).c_str(), JsonText(o.city).c_str(),
                     JsonText(o.product).c_str(), JsonText(o.status).c_str(), JsonText(o.note).c_str(), o.quantity,
                     o.price.c_str(), 1 + i % 12, 1 + i % 28);
        if (view.shape == ViewShape::LongNames) {
            // The note's object is still open by its last two characters.
            std::fseek(out, -2, SEEK_CUR);
            std::fprintf(out, ", \"%s\": 1}}", LongName(view.columns, i).c_str());
        }
    }
    std::fputs("\n ]\n}\n", out);
    return std::fclose(out) == 0;
}

bool WriteSql(const std::string& path, int notes) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        return false;
    }
    std::fputs("CREATE TABLE orders(id INTEGER PRIMARY KEY, Customer TEXT, City TEXT, Product TEXT, Status TEXT, "
               "Note TEXT, Quantity INTEGER, Price TEXT, Ordered TEXT);\nBEGIN;\n",
               out);
    for (long i = 0; i < notes; ++i) {
        Order o = MakeOrder(i);
        std::fprintf(out, "INSERT INTO orders VALUES(%ld,%s,%s,%s,%s,%s,%ld,%s,%s);\n", o.id, SqlText(o.customer).c_str(),
                     SqlText(o.city).c_str(), SqlText(o.product).c_str(), SqlText(o.status).c_str(),
                     SqlText(o.note).c_str(), o.quantity, SqlText(o.price).c_str(), SqlText(o.ordered).c_str());
    }
    std::fputs("COMMIT;\n", out);
    return std::fclose(out) == 0;
}

std::string SelectFor(const GeneratedView& view) {
    std::string columns;
    switch (view.shape) {
        case ViewShape::Items:
            columns = "Customer, City, Product, Status, Note, Quantity, Price, Ordered";
            break;
        case ViewShape::MissingNames:
        case ViewShape::MissingColumns:
        case ViewShape::LongNames:  // pages that are not compared: the mixed view's query
        case ViewShape::Mixed:
            columns = std::string("Customer, City, Product, Status, Quantity, ") + kFormulaSql[0] + ", " + kFormulaSql[1] +
                      ", " + kFormulaSql[2];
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

// The EPSG table the LAS unit reader names coordinate systems by is made once
// from PROJ's database and kept in the source: it is checked here against the
// database, so that a table edited by hand or a database that has moved on
// cannot go unseen, and a few units against PROJ's own tool.

#include "cloudlink/LasUnits.h"
#include "platform/base/NumberField.h"
#include "tests/support/OutsideTools.h"

#include <sstream>
#include <string>
#include <vector>

using cloudlink::eEpsgSystem;
using cloudlink::EpsgSystemOf;

namespace {

const char* KindName(eEpsgSystem kind)
{
    switch (kind) {
    case eEpsgSystem::PROJECTED: return "projected";
    case eEpsgSystem::VERTICAL: return "vertical";
    case eEpsgSystem::GEOGRAPHIC: return "geographic";
    case eEpsgSystem::GEOCENTRIC: return "geocentric";
    case eEpsgSystem::UNKNOWN: break;
    }
    return "unknown";
}

bool Field(const std::string& text, double* value)
{
    return ReadNumberField(text.data(), text.data() + text.size(), value) == NUMBER_OK;
}

// Metres per unit of a PROJ string's length unit: +units= / +to_meter= for the
// plan, +vunits= / +vto_meter= for heights. 0 when it names none it knows.
double ProjStringMetres(const std::string& proj, bool heights)
{
    std::istringstream words(proj);
    std::string w;
    const std::string units = heights ? "+vunits=" : "+units=", factor = heights ? "+vto_meter=" : "+to_meter=";
    while (words >> w) {
        double v = 0;
        if (w.rfind(factor, 0) == 0 && Field(w.substr(factor.size()), &v)) return v;
        if (w.rfind(units, 0) != 0) continue;
        const std::string u = w.substr(units.size());
        if (u == "m") return 1.0;
        if (u == "ft") return 0.3048;
        if (u == "us-ft") return 1200.0 / 3937.0;
    }
    return 0.0;
}

// What scripts/make-epsg-units.py prints with option; *ran false when it could
// not read PROJ's database.
std::string ScriptRows(const std::string& option, bool* ran)
{
    return CommandOutput(std::string(SYSTEM_PYTHON) + " '" + EPSG_UNITS_SCRIPT + "' " + option, ran);
}

} // namespace

// Every number from 1 to 32766 (the GeoTIFF keys' EPSG numbers) the table knows
// has there the kind and unit the database gives it; with the database the
// table was made from, the table knows every number the database knows. A later
// database (EPSG grows) may know numbers the table does not: they stay unknown,
// which the reader tells, until the table is made again.
TEST(EpsgUnitsTest, TheTableHoldsWhatProjsDatabaseSays)
{
    ASSERT_TRUE(PythonModules({"sqlite3"}));
    bool ran = false;
    const std::string rows = ScriptRows("--rows", &ran);
    ASSERT_TRUE(ran) << "scripts/make-epsg-units.py --rows could not read PROJ's database (proj-bin)";
    std::vector<std::string> kind(32767, "unknown");
    std::vector<double> metres(32767, 0.0);
    std::istringstream in(rows);
    std::string code, name, factor;
    ASSERT_TRUE(in >> code >> name >> factor);
    ASSERT_EQ(code, "version");
    const bool sameData = name == cloudlink::EpsgTableVersion();
    while (in >> code >> name >> factor) {
        int32_t c = 0;
        double f = 0;
        ASSERT_EQ(ReadIntegerField(code.data(), code.data() + code.size(), 1, 32766, &c), NUMBER_OK) << code;
        ASSERT_TRUE(Field(factor, &f)) << factor;
        kind[c] = name;
        metres[c] = f;
    }
    std::string wrong;
    for (unsigned c = 1; c <= 32766; ++c) {
        double m = 0;
        const eEpsgSystem k = EpsgSystemOf(c, &m);
        if (k == eEpsgSystem::UNKNOWN && !sameData) continue;
        const bool length = k == eEpsgSystem::PROJECTED || k == eEpsgSystem::VERTICAL;
        if (kind[c] != KindName(k) || (length && m != metres[c]))
            wrong += "  EPSG " + std::to_string(c) + ": table " + KindName(k) + " " + std::to_string(m) +
                     ", database " + kind[c] + " " + std::to_string(metres[c]) + "\n";
    }
    EXPECT_TRUE(wrong.empty()) << "run scripts/make-epsg-units.py to make the table again:\n" << wrong;
}

// A length unit is known by its GeoTIFF unit key exactly when it is known
// through a system's number: every unit the systems use has the database's
// factor by its own number (Clarke's foot among them), and a unit no system
// uses (the fathom) stays unknown.
TEST(EpsgUnitsTest, UnitKeysKnowEveryUnitTheSystemsUse)
{
    ASSERT_TRUE(PythonModules({"sqlite3"}));
    bool ran = false;
    const std::string rows = ScriptRows("--units", &ran);
    ASSERT_TRUE(ran) << "scripts/make-epsg-units.py --units could not read PROJ's database (proj-bin)";
    std::istringstream in(rows);
    std::string code, factor;
    size_t units = 0;
    while (in >> code >> factor) {
        int32_t c = 0;
        double f = 0;
        ASSERT_EQ(ReadIntegerField(code.data(), code.data() + code.size(), 1, 65535, &c), NUMBER_OK) << code;
        ASSERT_TRUE(Field(factor, &f)) << factor;
        EXPECT_EQ(cloudlink::EpsgUnitMetres(static_cast<unsigned>(c)), f) << "unit " << code;
        ++units;
    }
    EXPECT_GE(units, 4u);
    EXPECT_EQ(cloudlink::EpsgUnitMetres(9005), 0.3047972654);
    EXPECT_EQ(cloudlink::EpsgUnitMetres(9014), 0.0);
    EXPECT_EQ(cloudlink::EpsgUnitMetres(32767), 0.0);
}

// The units of a few systems as PROJ's own tool gives them: feet of each kind,
// Clarke's feet and links, Sears yards, metres, and heights in feet and metres.
TEST(EpsgUnitsTest, UnitsAgreeWithProjinfo)
{
    ASSERT_TRUE(OutsideTools({"projinfo"}));
    for (unsigned code : {2227u, 2263u, 2314u, 2066u, 2136u, 27291u, 26910u, 6360u, 5703u}) {
        SCOPED_TRACE("EPSG " + std::to_string(code));
        const std::string proj = RunCommand("projinfo -o PROJ -q EPSG:" + std::to_string(code) + " 2>/dev/null");
        double m = 0;
        const eEpsgSystem kind = EpsgSystemOf(code, &m);
        ASSERT_TRUE(kind == eEpsgSystem::PROJECTED || kind == eEpsgSystem::VERTICAL);
        EXPECT_NEAR(m, ProjStringMetres(proj, kind == eEpsgSystem::VERTICAL), 1e-12) << proj;
    }
    for (unsigned code : {4326u, 4269u, 4979u}) {
        double m = 0;
        EXPECT_EQ(EpsgSystemOf(code, &m), eEpsgSystem::GEOGRAPHIC) << code;
    }
}

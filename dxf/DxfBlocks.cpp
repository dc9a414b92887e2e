// Blocks of a DXF read: INSERTs expanded through every level of blocks
// inserted in blocks, with a depth limit, a cycle check and a record budget.

#include "dxf/DxfBlocks.h"

#include "dxf/DxfGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double DEGREE = M_PI / 180.0;

// Places r, in the coordinates of the block, where one INSERT puts that block:
// scaled about the block's base point, turned by the rotation, moved to the
// insertion point. X and Y are survey axes; axisMode 0 has survey X along the
// drawing's y, so a turn counter-clockwise in the drawing is clockwise in X, Y.
// A text's direction and height go through the scales before the turn (a
// mirroring INSERT mirrors its direction, as a plane seen from below does);
// its angle gathers the rotations in the drawing's sense. An INSERT with
// an extrusion places the block so in the plane of that extrusion, which then
// stands in the drawing as its object axes say (a plane seen from below mirrors it).
void Place(const stDxfInsert& ins, double bx, double by, double bz, int axisMode, stDxfVertex& r)
{
    if (r.kind == DXF_KIND_TEXT) {
        // The scales along the drawing's x and y.
        const double sx = axisMode == 0 ? ins.scaleY : ins.scaleX, sy = axisMode == 0 ? ins.scaleX : ins.scaleY;
        const double dx = sx * std::cos(r.textAngle * DEGREE), dy = sy * std::sin(r.textAngle * DEGREE);
        const double along = std::hypot(dx, dy);
        if (along > 0 && std::isfinite(along)) {
            // The height is the distance of the text's top from its baseline.
            r.textHeight *= std::fabs(sx * sy) / along;
            r.textAngle = std::atan2(dy, dx) / DEGREE;
        }
    }
    const double c = std::cos(ins.rotation * DEGREE), s = std::sin(ins.rotation * DEGREE);
    const double dX = (r.X - bx) * ins.scaleX, dY = (r.Y - by) * ins.scaleY;
    if (axisMode == 0) {
        r.X = dX * c + dY * s + ins.x;
        r.Y = -dX * s + dY * c + ins.y;
    } else {
        r.X = dX * c - dY * s + ins.x;
        r.Y = dX * s + dY * c + ins.y;
    }
    r.Z = (r.Z - bz) * ins.scaleZ + ins.z;
    r.textAngle += ins.rotation;
    if (!DxfHasObjectAxes(ins.extrusion)) return;
    double& x = axisMode == 0 ? r.Y : r.X;
    double& y = axisMode == 0 ? r.X : r.Y;
    std::vector<stDxfPoint> p{{x, y, r.Z}};
    DxfObjectToWorld(ins.extrusion, p);
    x = p[0].x, y = p[0].y, r.Z = p[0].z;
    r.textAngle = DxfObjectAngleToWorld(ins.extrusion, r.textAngle);
}

// Copy (column, row) of an INSERT's array: the insertion point moved by the
// spacings along the INSERT's x and y, turned by its rotation.
stDxfInsert ArrayCopy(const stDxfInsert& ins, int32_t column, int32_t row, int axisMode)
{
    if (column == 0 && row == 0) return ins;
    stDxfInsert copy = ins;
    const double c = std::cos(ins.rotation * DEGREE), s = std::sin(ins.rotation * DEGREE);
    const double dx = column * ins.columnSpacing, dy = row * ins.rowSpacing;
    const double ox = dx * c - dy * s, oy = dx * s + dy * c;   // drawing x and y
    if (axisMode == 0) copy.x += oy, copy.y += ox;
    else copy.x += ox, copy.y += oy;
    return copy;
}

} // namespace

stDxfVertex DxfInsertRecord(const stDxfInsert& insert)
{
    stDxfVertex r{};
    r.kind = DXF_KIND_BLOCK_INSERT;
    r.X = insert.x;
    r.Y = insert.y;
    r.Z = insert.z;
    r.origX = insert.scaleX;
    r.origY = insert.scaleY;
    r.textHeight = insert.scaleZ;
    r.textAngle = insert.rotation;
    r.layer = insert.layer;
    r.colour = insert.colour;
    std::memcpy(r.text, insert.name.data(), std::min<size_t>(insert.name.size(), DXF_TEXT_BYTES - 1));
    return r;
}

stDxfInsert DxfInsertOfRecord(const stDxfVertex& r)
{
    stDxfInsert insert;
    insert.name.assign(r.text, strnlen(r.text, DXF_TEXT_BYTES));
    insert.x = r.X;
    insert.y = r.Y;
    insert.z = r.Z;
    insert.scaleX = r.origX;
    insert.scaleY = r.origY;
    insert.scaleZ = r.textHeight;
    insert.rotation = r.textAngle;
    insert.layer = r.layer;
    insert.colour = r.colour;
    return insert;
}

std::string CDxfBlockExpander::StoredName(const std::string& name)
{
    constexpr size_t kept = DXF_TEXT_BYTES - 1;
    if (name.size() <= kept) return name;
    const auto it = m_longNames.find(name);
    if (it != m_longNames.end()) return it->second;
    const std::string mark = "\x01" + std::to_string(m_longNames.size() + 1);
    const std::string stored = name.substr(0, kept - mark.size()) + mark;
    m_longNames.emplace(name, stored);
    return stored;
}

void CDxfBlockExpander::NoteInsert(int32_t record, const stDxfInsert& insert)
{
    if (DxfHasObjectAxes(insert.extrusion) || insert.columns > 1 || insert.rows > 1) m_inserts[record] = insert;
}

int32_t CDxfBlockExpander::Find(const stDxfVertex* blocks, int32_t count, const std::string& name)
{
    if (m_indexed != count) {
        m_heads.clear();
        for (int32_t i = 1; i <= count; ++i)
            if (blocks[i].kind == DXF_KIND_BLOCK_HEAD)
                m_heads.emplace(std::string(blocks[i].text, strnlen(blocks[i].text, DXF_TEXT_BYTES)), i);
        m_indexed = count;
    }
    const auto it = m_heads.find(name);
    return it == m_heads.end() ? 0 : it->second;
}

bool CDxfBlockExpander::Expand(const stDxfVertex* blocks, int32_t count, const stDxfInsert& insert,
                               int32_t layerZero, const std::function<bool(stDxfVertex&)>& emit,
                               int64_t faults[DXF_INSERT_FAULTS])
{
    m_blocks = blocks;
    m_count = count;
    m_layerZero = layerZero;
    m_emit = &emit;
    m_faults = faults;
    const int32_t head = Find(blocks, count, insert.name);
    if (head == 0) {
        ++faults[DXF_INSERT_MISSING];
        return true;
    }
    m_chain.clear();
    m_open.clear();
    if (m_spent < m_budget && Copies(insert, head)) return true;
    if (m_spent < m_budget) return false;   // emit refused a record
    ++faults[DXF_INSERT_TOO_MANY];
    return true;
}

bool CDxfBlockExpander::Copies(const stDxfInsert& insert, int32_t head)
{
    const stDxfVertex& h = m_blocks[head];
    m_open.push_back(head);
    bool going = true;
    for (int32_t row = 0; going && row < insert.rows; ++row)
        for (int32_t column = 0; going && column < insert.columns; ++column) {
            if (row + column > 0) {
                // A copy spends a record, so that an array of an empty block ends as well.
                if (m_spent >= m_budget) {
                    going = false;
                    break;
                }
                ++m_spent;
            }
            m_chain.push_back({ArrayCopy(insert, column, row, m_axisMode), h.X, h.Y, h.Z});
            going = Block(head);
            m_chain.pop_back();
        }
    m_open.pop_back();
    return going;
}

bool CDxfBlockExpander::Block(int32_t head)
{
    for (int32_t i = head + 1; i <= m_count; ++i) {
        const stDxfVertex& b = m_blocks[i];
        if (b.kind == DXF_KIND_BLOCK_END || b.kind == DXF_KIND_BLOCK_HEAD) break;
        // Every record walked is spent: blocks of INSERTs alone (or of unknown
        // blocks) end as surely as blocks of lines.
        if (m_spent >= m_budget) return false;
        ++m_spent;
        if (b.kind == DXF_KIND_BLOCK_INSERT) {
            const auto noted = m_inserts.find(i);
            const stDxfInsert inner = noted != m_inserts.end() ? noted->second : DxfInsertOfRecord(b);
            const int32_t innerHead = Find(m_blocks, m_count, inner.name);
            if (innerHead == 0) {
                ++m_faults[DXF_INSERT_MISSING];
            } else if (std::find(m_open.begin(), m_open.end(), innerHead) != m_open.end()) {
                ++m_faults[DXF_INSERT_CYCLE];
            } else if (static_cast<int>(m_chain.size()) >= DXF_INSERT_DEPTH_MAX) {
                ++m_faults[DXF_INSERT_TOO_DEEP];
            } else if (!Copies(inner, innerHead)) {
                return false;
            }
            continue;
        }
        if (b.kind >= DXF_KIND_BLOCK_INSERT) continue;
        stDxfVertex r = b;
        if (b.kind == DXF_KIND_BLOCK_UNREAD) {
            if (!(*m_emit)(r)) return false;
            continue;
        }
        r.selected = 0;
        // From the innermost block out to the drawing.
        for (auto level = m_chain.rbegin(); level != m_chain.rend(); ++level) {
            Place(level->insert, level->baseX, level->baseY, level->baseZ, m_axisMode, r);
            if (r.layer == m_layerZero) r.layer = level->insert.layer;
        }
        if (m_axisMode != 0) r.textAngle = 90 - r.textAngle;
        r.origX = r.X;
        r.origY = r.Y;
        r.colour = m_chain.front().insert.colour;
        if (!(*m_emit)(r)) return false;
    }
    return true;
}

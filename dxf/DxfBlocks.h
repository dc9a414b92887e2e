#pragma once
// Blocks of a DXF read: the records of a block placed where an INSERT puts
// them, blocks that the block inserts itself placed in turn. The block store
// holds the definitions while a file is read; an INSERT inside a block is kept
// there as a record of its own until an INSERT of the outer block expands it.

#include "dxf/DxfStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// Block-store record of an INSERT inside a block (never in the vertex store):
// text the block it names; X, Y, Z the insertion point (survey orientation, in
// the coordinates of the block that holds it); origX and origY the scales along
// survey X and Y; textHeight the Z scale; textAngle the rotation in degrees;
// layer and colour those of the INSERT.
constexpr uint8_t DXF_KIND_BLOCK_INSERT = 253;
// Block-store record of an entity of a kind the reader does not take: text
// its kind. Told for every INSERT that places it.
constexpr uint8_t DXF_KIND_BLOCK_UNREAD = 252;

struct stDxfInsert {
    std::string name;
    double x = 0, y = 0, z = 0;                 // insertion point, survey orientation
    double scaleX = 1, scaleY = 1, scaleZ = 1;  // along survey X, survey Y and Z
    double rotation = 0;                        // degrees, counter-clockwise in the drawing
    int32_t layer = 0, colour = 0;
    double extrusion[3] = {0, 0, 0};            // of the plane the block is placed in (210/220/230)
    int32_t columns = 1, rows = 1;              // an array of copies (70/71), 1 and more
    double columnSpacing = 0, rowSpacing = 0;   // along the INSERT's turned x and y (44/45)
};

// The block-store record of an INSERT inside a block, and back (the record
// holds no extrusion and no array: CDxfBlockExpander::NoteInsert keeps them).
stDxfVertex DxfInsertRecord(const stDxfInsert& insert);
stDxfInsert DxfInsertOfRecord(const stDxfVertex& record);

// Blocks inside blocks are expanded this many levels deep at most (the INSERT
// in the drawing itself is level 1).
constexpr int DXF_INSERT_DEPTH_MAX = 16;

// Why the records of an INSERT (or of an INSERT inside a block) were left out.
enum eDxfInsertFault {
    DXF_INSERT_MISSING,    // it names a block the file does not define
    DXF_INSERT_CYCLE,      // the block inserts itself, directly or through others
    DXF_INSERT_TOO_DEEP,   // deeper than DXF_INSERT_DEPTH_MAX
    DXF_INSERT_TOO_MANY,   // the records all INSERTs of the file may make are made
    DXF_INSERT_FAULTS
};

class CDxfBlockExpander {
public:
    // axisMode 0: survey X is the drawing's y (as the read options); budget:
    // the block records all expansions of one file may walk together.
    CDxfBlockExpander(int axisMode, int64_t budget) : m_axisMode(axisMode), m_budget(budget) {}

    // Places the records of the block that insert names (once for every copy
    // of its array, and so for the INSERTs inside blocks): each record of kind
    // below 128 goes to emit with X, Y, Z, origX, origY, textAngle, layer and
    // colour set for the drawing (what a block draws on layer layerZero takes
    // the layer of the INSERT that places it; every record takes the colour of
    // insert); a record of DXF_KIND_BLOCK_UNREAD goes to emit as it is. emit returns false when the record cannot be stored, which ends
    // the expansion. blocks[1..count] is the block store; a block is found by
    // its first definition. faults[k] counts the INSERTs left out for reason k.
    // The budget counts every block record walked (records made, INSERTs
    // inside blocks, placed or not); once it is spent, this INSERT stops where
    // it is and later ones make nothing.
    // False when emit refused a record.
    bool Expand(const stDxfVertex* blocks, int32_t count, const stDxfInsert& insert, int32_t layerZero,
                const std::function<bool(stDxfVertex&)>& emit, int64_t faults[DXF_INSERT_FAULTS]);

    // The name a block is kept under in the block store, for its head and the
    // INSERTs that name it alike: the name itself when it fits a record's text;
    // a longer name its first bytes and a number of its own after a 0x01 byte,
    // which no name in a file holds, so that two names that differ only after
    // the bytes kept do not become one block. Never shown: the store lasts one read.
    std::string StoredName(const std::string& name);

    // The INSERT kept at block-store record index record, for the expansions
    // of this read, when it has what the record cannot hold (an extrusion, an
    // array of copies).
    void NoteInsert(int32_t record, const stDxfInsert& insert);

private:
    struct stLevel {
        stDxfInsert insert;
        double baseX, baseY, baseZ;   // base point of the block it places
    };
    // Every copy of insert's array of the block whose head is at head, each
    // through the levels of m_chain. False when emit refused a record or the
    // budget is spent (every copy after the first spends one record).
    bool Copies(const stDxfInsert& insert, int32_t head);
    // Record index of the head of the block named name; 0 when there is none.
    int32_t Find(const stDxfVertex* blocks, int32_t count, const std::string& name);
    // The records of the block whose head is at head, through every level of
    // m_chain. False when emit refused a record or the budget is spent.
    bool Block(int32_t head);

    int m_axisMode;
    int64_t m_budget;
    int64_t m_spent = 0;                // block records walked by every expansion so far
    std::unordered_map<std::string, int32_t> m_heads;
    int32_t m_indexed = -1;             // block-store count m_heads was built for
    std::unordered_map<std::string, std::string> m_longNames;   // name too long for a record: its stored name
    std::unordered_map<int32_t, stDxfInsert> m_inserts;   // NoteInsert's, by record index
    // The state of one Expand.
    const stDxfVertex* m_blocks = nullptr;
    int32_t m_count = 0;
    int32_t m_layerZero = -1;
    const std::function<bool(stDxfVertex&)>* m_emit = nullptr;
    int64_t* m_faults = nullptr;
    std::vector<stLevel> m_chain;       // outermost INSERT first
    std::vector<int32_t> m_open;        // heads of the blocks being placed
};

/*
 * Checks the stored form of a CScript: CRecordWriter turns a script into bytes and Serialize reads
 * them back through a CArchiveReader. Reading and CopyFrom both replace the lines the target held
 * before. One test writes a false line count by hand to see it refused.
 */
#include "model/ArchiveReader.h"
#include "model/Script.h"
#include "writer/ArchiveWriter.h"
#include "writer/ProjectBuilder.h"
#include "writer/ProjectWriter.h"

#include <gtest/gtest.h>

using namespace qlx;

TEST(ScriptRecord, StoredSizes)
{
    CScript script;
    CArchiveWriter empty;
    CRecordWriter(empty, {}).Script(script);
    EXPECT_EQ(empty.Bytes().size(), 8u);

    AddScriptLine(script, 12);
    CArchiveWriter one;
    CRecordWriter(one, {}).Script(script);
    // The texts are empty here, so 28 bytes is the least a line takes; each character adds to it.
    EXPECT_EQ(one.Bytes().size(), 8u + 28u);
}

TEST(ScriptRecord, ReadingReplacesTheLinesHeldBefore)
{
    CScript stored;
    CScriptLine& line = AddScriptLine(stored, 102, "", "i=1", "10");
    line.fourthText = "kept";
    line.spareInt = -7;
    line.argumentCount = 0;
    line.spareReal = 0.125;
    AddScriptLine(stored, 103, "", "i");
    CArchiveWriter writer;
    CRecordWriter(writer, {}).Script(stored);

    CScript script;
    // Five old lines against two stored ones, so any line left over shows in the count.
    for (int i = 0; i < 5; ++i)
        AddScriptLine(script, 1, "old");
    CArchiveReader reader(writer.Bytes());
    ASSERT_TRUE(script.Serialize(reader));
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(script.lines.size(), 2u);
    const CScriptLine& first = *script.lines[0];
    EXPECT_EQ(first.code, 102);
    EXPECT_EQ(first.secondText, "i=1");
    EXPECT_EQ(first.thirdText, "10");
    EXPECT_EQ(first.fourthText, "kept");
    EXPECT_EQ(first.spareInt, -7);
    EXPECT_EQ(first.spareReal, 0.125);
    EXPECT_EQ(script.lines[1]->secondText, "i");
}

TEST(ScriptRecord, ALineCountTheDataCannotHoldFailsAtOnce)
{
    CArchiveWriter writer;
    // 1000 lines need at least 28,000 bytes, but only 280 follow the count. Position 4 below shows
    // that reading stopped right after the count, and the old line is gone even though the read
    // failed.
    writer.WriteInt(1000);
    writer.Bytes().resize(4 + 28 * 10);
    CScript script;
    AddScriptLine(script, 1);
    CArchiveReader reader(writer.Bytes());
    EXPECT_FALSE(script.Serialize(reader));
    EXPECT_TRUE(script.lines.empty());
    EXPECT_EQ(reader.Position(), 4u);
}

TEST(ScriptRecord, CopyTakesEveryStoredField)
{
    CScript source;
    source.ownerName = "Owner";
    CScriptLine& line = AddScriptLine(source, 12, "a", "b", "c", 2);
    line.fourthText = "d";
    line.spareInt = 9;
    line.spareReal = -1.5;
    line.errorText = "not stored";
    CScript target;
    AddScriptLine(target, 1, "old");
    AddScriptLine(target, 1, "old");
    target.CopyFrom(source);
    ASSERT_EQ(target.lines.size(), 1u);
    const CScriptLine& copy = *target.lines[0];
    EXPECT_EQ(copy.code, 12);
    EXPECT_EQ(copy.firstText, "a");
    EXPECT_EQ(copy.secondText, "b");
    EXPECT_EQ(copy.thirdText, "c");
    EXPECT_EQ(copy.fourthText, "d");
    EXPECT_EQ(copy.spareInt, 9);
    EXPECT_EQ(copy.argumentCount, 2);
    EXPECT_EQ(copy.spareReal, -1.5);
    EXPECT_NE(target.lines[0].get(), source.lines[0].get());
    // Clearing the target first would also empty the source when both are the same script, so
    // copying onto itself has to keep the line.
    target.CopyFrom(target);
    EXPECT_EQ(target.lines.size(), 1u);
}

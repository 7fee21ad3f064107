// The host's misbehaviour switches: if these lie, the bundle tests prove nothing.
#include <gtest/gtest.h>

#include "MemoryStream.h"
#include "ParameterChanges.h"

using namespace Steinberg;
using testhost::MemoryStream;

// The five reads get indices 0 to 4: limited, failed, the rest, then two at the end with different
// answers. Those last two deliver nothing, so the bytes gathered before them stay intact for the
// comparison.
TEST(MemoryStream, ShortFailedAndEndOfStreamReads)
{
  auto stream = testhost::makeHostObject<MemoryStream>(std::vector<std::uint8_t> {1, 2, 3, 4, 5, 6});
  stream->limitRead(0, 2);
  stream->failRead(1);
  std::uint8_t buffer[8] = {};
  int32 count = -1;

  EXPECT_EQ(stream->read(buffer, 4, &count), kResultOk);  // limited
  EXPECT_EQ(count, 2);
  EXPECT_EQ(stream->read(buffer + 2, 4, &count), kResultFalse);  // failed: nothing moves
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stream->position(), 2);
  EXPECT_EQ(stream->read(buffer + 2, 8, nullptr), kResultOk);  // the rest
  EXPECT_EQ(stream->position(), 6);
  EXPECT_EQ(stream->read(buffer, 4, &count), kResultOk);  // at the end, as host streams answer
  EXPECT_EQ(count, 0);
  stream->setResultAtEnd(kResultFalse);
  EXPECT_EQ(stream->read(buffer, 4, &count), kResultFalse);

  const std::uint8_t expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(buffer, expected, 6), 0);
  const auto reads = stream->callsOf(MemoryStream::CallKind::read);
  // The failed read is logged too, so index 2 is the read made without a count pointer; its 4
  // moved bytes show only here and in the position.
  ASSERT_EQ(reads.size(), 5u);
  EXPECT_FALSE(reads[2].countAsked);
  EXPECT_EQ(reads[2].requested, 8);
  EXPECT_EQ(reads[2].moved, 4);
}

// The switch hits write 0 alone. That call leaves the position at 0, so the next write starts
// there and the third lands at 3.
TEST(MemoryStream, FailedWriteLeavesTheBytesAndLaterWritesAppend)
{
  auto stream = testhost::makeHostObject<MemoryStream>();
  stream->failWrite(0);
  std::uint8_t data[3] = {7, 8, 9};
  EXPECT_EQ(stream->write(data, 3, nullptr), kResultFalse);
  EXPECT_TRUE(stream->bytes().empty());
  EXPECT_EQ(stream->write(data, 3, nullptr), kResultOk);
  EXPECT_EQ(stream->write(data, 1, nullptr), kResultOk);
  EXPECT_EQ(stream->bytes(), (std::vector<std::uint8_t> {7, 8, 9, 7}));
}

TEST(MemoryStream, PiecewiseReadsAndWritesAndAFullMedium)
{
  auto stream = testhost::makeHostObject<MemoryStream>(std::vector<std::uint8_t> {1, 2, 3, 4, 5});
  stream->limitEveryRead(2);
  std::uint8_t buffer[8] = {};
  int32 count = -1;
  EXPECT_EQ(stream->read(buffer, 8, &count), kResultOk);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(stream->read(buffer + 2, 8, &count), kResultOk);
  EXPECT_EQ(stream->read(buffer + 4, 8, &count), kResultOk);
  // 4 of the 5 bytes are already read, so one is left although the limit would allow 2.
  EXPECT_EQ(count, 1);
  const std::uint8_t expected[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(std::memcmp(buffer, expected, 5), 0);

  auto written = testhost::makeHostObject<MemoryStream>();
  written->limitEveryWrite(3);
  written->setCapacity(5);
  const std::uint8_t data[4] = {7, 8, 9, 10};
  // Each write offers the same 4 bytes from their start: the first keeps 3 by the per-call limit,
  // the second min(3, 5 - 3) = 2, the third none.
  EXPECT_EQ(written->write(const_cast<std::uint8_t*>(data), 4, &count), kResultOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(written->write(const_cast<std::uint8_t*>(data), 4, &count), kResultOk);
  EXPECT_EQ(count, 2);  // full
  EXPECT_EQ(written->write(const_cast<std::uint8_t*>(data), 4, &count), kResultOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(written->bytes(), (std::vector<std::uint8_t> {7, 8, 9, 7, 8}));
}

TEST(ParameterChanges, QueuesKeepPointsInOffsetOrderAndCanFail)
{
  auto changes = testhost::makeHostObject<testhost::ParameterChanges>();
  // Four points for two IDs make two queues, ID 3 at index 0 and ID 7 at index 1; the missing slot
  // then takes index 2.
  changes->add(3, 0.5, 20).add(3, 0.2, 0).add(3, 0.9, 20).add(7, 1.0);
  changes->addMissingQueue();
  ASSERT_EQ(changes->getParameterCount(), 3);
  EXPECT_EQ(changes->getParameterData(2), nullptr);
  EXPECT_EQ(changes->getParameterData(3), nullptr);

  Vst::IParamValueQueue* queue = changes->getParameterData(0);
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->getParameterId(), 3u);
  ASSERT_EQ(queue->getPointCount(), 2);  // same offset replaced
  int32 offset = -1;
  Vst::ParamValue value = -1;
  // Offset 0 was added second but sorts first, so index 1 is offset 20, with the later value 0.9
  // in place of 0.5.
  ASSERT_EQ(queue->getPoint(1, offset, value), kResultOk);
  EXPECT_EQ(offset, 20);
  EXPECT_EQ(value, 0.9);

  changes->queue(3).setGetPointFails(true);
  // Reset to a value that no point has, so a write by the failing call would show.
  offset = -1;
  EXPECT_EQ(queue->getPoint(1, offset, value), kResultFalse);
  EXPECT_EQ(offset, -1);
}

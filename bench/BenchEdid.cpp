// BenchEdid.cpp - decoding EDID bytes through the C interface, per EDID,
// against making the same record without decoding; and reading every
// extension block function of a decoded record, asked before or fresh from
// its decode, against the decode itself.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "KaEdid.h"
#include "libkarvo2.h"

namespace {

struct Texts {
    std::string manufacturer, product, serial;
};

// The three texts the decoder gives each EDID (empty for one it rejects).
std::vector<Texts> decodedTexts(const std::vector<kabench::Bytes>& edids)
{
    std::vector<Texts> texts;
    for (const kabench::Bytes& bytes : edids) {
        Texts t;
        if (KaEdid* edid =
                KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
            t = {edid->manufacturer(), edid->product(), edid->serial()};
            KaReleaseEdid(edid);
        }
        texts.push_back(t);
    }
    return texts;
}

void perEdid(benchmark::State& state, size_t count)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
    state.counters["per"] = static_cast<double>(count);
}

void EdidDecode(benchmark::State& state)
{
    KaReleaseScreens(); // no listed screen for the release to look through
    const std::vector<kabench::Bytes>& edids = kabench::edidCorpus().edids;
    for (auto _ : state) {
        for (const kabench::Bytes& bytes : edids) {
            KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
            benchmark::DoNotOptimize(edid);
            KaReleaseEdid(edid);
        }
    }
    perEdid(state, edids.size());
}

void EdidRecordFloor(benchmark::State& state)
{
    const std::vector<kabench::Bytes>& edids = kabench::edidCorpus().edids;
    const std::vector<Texts> texts = decodedTexts(edids);
    for (auto _ : state) {
        for (size_t i = 0; i < edids.size(); ++i) {
            KaEdid* edid = new KaEdid(edids[i]);
            edid->m_manufacturer = texts[i].manufacturer;
            edid->m_product = texts[i].product;
            edid->m_serial = texts[i].serial;
            benchmark::DoNotOptimize(edid);
            delete edid;
        }
    }
    perEdid(state, edids.size());
}

// Every extension function once, the video and audio lists whole.
void readEveryExtension(KaEdid* edid)
{
    benchmark::DoNotOptimize(KaGetEdidHdrStaticMetadata(edid));
    benchmark::DoNotOptimize(KaGetEdidColorimetry(edid));
    const uint32_t videoCount = KaGetEdidVideoCodeCount(edid);
    for (uint32_t i = 0; i < videoCount; ++i)
        benchmark::DoNotOptimize(KaGetEdidVideoCodeAtIndex(edid, i));
    benchmark::DoNotOptimize(KaGetEdidHdmi(edid));
    const uint32_t audioCount = KaGetEdidAudioFormatCount(edid);
    for (uint32_t i = 0; i < audioCount; ++i)
        benchmark::DoNotOptimize(KaGetEdidAudioFormatAtIndex(edid, i));
    benchmark::DoNotOptimize(KaGetEdidSpeakerAllocation(edid));
    benchmark::DoNotOptimize(KaGetEdidTile(edid));
}

// Every extension function once per record, on records decoded before the
// timing; a record keeps what its first call gathers, so this is the cost of
// the calls on a record asked before (edid_extensions.first has the first).
void EdidExtensions(benchmark::State& state)
{
    KaReleaseScreens();
    const std::vector<kabench::Bytes>& edids = kabench::edidCorpus().edids;
    std::vector<KaEdid*> records;
    for (const kabench::Bytes& bytes : edids)
        if (KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size())))
            records.push_back(edid);
    for (auto _ : state) {
        for (KaEdid* edid : records)
            readEveryExtension(edid);
    }
    perEdid(state, records.size());
    for (KaEdid* edid : records)
        KaReleaseEdid(edid);
}

// Decode, every extension function on the fresh record, release: what an
// application that asks each record once pays.
void EdidExtensionsFirst(benchmark::State& state)
{
    KaReleaseScreens();
    const std::vector<kabench::Bytes>& edids = kabench::edidCorpus().edids;
    for (auto _ : state) {
        for (const kabench::Bytes& bytes : edids) {
            KaEdid* edid = KaCreateEdidFromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
            if (edid != nullptr)
                readEveryExtension(edid);
            KaReleaseEdid(edid);
        }
    }
    perEdid(state, edids.size());
}

} // namespace

BENCHMARK(EdidDecode)->Name("edid_decode");
BENCHMARK(EdidExtensions)->Name("edid_extensions");
BENCHMARK(EdidExtensionsFirst)->Name("edid_extensions.first");
BENCHMARK(EdidRecordFloor)->Name("edid_decode.floor");

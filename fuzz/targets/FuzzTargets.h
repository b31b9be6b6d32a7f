#pragma once

// The readers fed with whatever bytes a fuzzer or a stored input holds. Each
// entry point must neither crash, hang nor grow without bound, whatever the
// input; what it returns is ignored. libFuzzer programs (fuzz/entry) and the
// replay test (tests/fuzz) call the same functions.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name; // also the folder of its corpus
    Entry run;
};

// Every target; a new reader adds its own here.
const std::vector<Target>& AllTargets();

// Once per process, before the first input: an offscreen GUI application
// and a private data root, so that no run touches the real home.
void Initialize(int* argc, char*** argv);

int Document(const uint8_t* data, size_t size);
int Picture(const uint8_t* data, size_t size);
int ImagePool(const uint8_t* data, size_t size);
int Csv(const uint8_t* data, size_t size);
int Ini(const uint8_t* data, size_t size);
int Registry(const uint8_t* data, size_t size);
int Gzip(const uint8_t* data, size_t size);
int DocumentPreview(const uint8_t* data, size_t size);
int FloorPlan(const uint8_t* data, size_t size);
int ObjectFile(const uint8_t* data, size_t size);
int Workbook(const uint8_t* data, size_t size);
int TiffModule(const uint8_t* data, size_t size);
int ReadingRuleFile(const uint8_t* data, size_t size);
int DavListing(const uint8_t* data, size_t size);
int PictureFile(const uint8_t* data, size_t size);
int UserInfo(const uint8_t* data, size_t size);
int LinkFile(const uint8_t* data, size_t size);
int FloorPlanPayload(const uint8_t* data, size_t size);
int SyncErrorList(const uint8_t* data, size_t size);
int OrderFile(const uint8_t* data, size_t size);
int OstrelDrawing(const uint8_t* data, size_t size);
int CorrectorPicture(const uint8_t* data, size_t size);
int ProxyStore(const uint8_t* data, size_t size);
int Pdf(const uint8_t* data, size_t size);
int PropertyList(const uint8_t* data, size_t size);
int RelationRule(const uint8_t* data, size_t size);
int OutlineSamplesFile(const uint8_t* data, size_t size);
int ObjectPreview(const uint8_t* data, size_t size);
int Template(const uint8_t* data, size_t size);
int Symbol(const uint8_t* data, size_t size);
int DxfDrawing(const uint8_t* data, size_t size);
int Wmf(const uint8_t* data, size_t size);
int DocumentPage(const uint8_t* data, size_t size);
int MetafileMappings(const uint8_t* data, size_t size);
int PictureIndex(const uint8_t* data, size_t size);
int OutlineStore(const uint8_t* data, size_t size);
int LineNameStore(const uint8_t* data, size_t size);

} // namespace fuzz

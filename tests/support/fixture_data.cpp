#include "support/fixture_data.h"

#include <cstdio>

#include "data_file_writer.h"

namespace nrv::test {

void write_data_file(const std::filesystem::path& folder, std::int32_t language,
                     const std::vector<FixtureRecord>& records) {
    data_writer::DataFileSource source;
    for (const FixtureRecord& r : records) {
        source.records.push_back({r.code, r.flags, r.char_class, r.first_name,
                                  r.second_name.empty() ? r.first_name : r.second_name});
    }
    char name[32];
    std::snprintf(name, sizeof name, "Chr%05d.udt", static_cast<int>(language));
    data_writer::WriteDataFileAtomically(source, folder / name);
}

}  // namespace nrv::test

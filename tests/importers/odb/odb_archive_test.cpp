// Unpacking ODB++ archives: a good job archive unpacks and its job folder is found; hostile
// archives are refused before anything lands outside the work folder.
#include "importers/odb/odb_archive.h"
#include "support/foundation_test_folder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One archive member. The defaults let a case give just what matters to it; a link target left
// empty means that the member is not that kind of link.
struct Entry {
    Entry(std::string n, mode_t t = AE_IFREG, std::string d = {}, std::string l = {},
          std::string h = {})
        : name(std::move(n)), type(t), data(std::move(d)), link(std::move(l)),
          hard_link(std::move(h)) {}
    std::string name;
    mode_t type = AE_IFREG;
    std::string data;
    std::string link;      // symbolic link target
    std::string hard_link; // hard link target
};

// Writes a gzip-compressed tar (or a zip) archive of the entries.
void write_archive(const fs::path& path, const std::vector<Entry>& entries, bool zip = false) {
    // libarchive needs this order: format and filter before the open call, each header before its
    // data, and close before free, since closing writes the end of the archive.
    archive* a = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_add_filter_gzip(a);
        archive_write_set_format_pax_restricted(a);
    }
    // ASSERT macros need a function returning void, and a failure here leaves only this helper:
    // the calling test goes on.
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        // Folders need the execute bit, or nothing could be created inside them once unpacked.
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        if (!e.link.empty())
            archive_entry_set_symlink(entry, e.link.c_str());
        if (!e.hard_link.empty())
            archive_entry_set_hardlink(entry, e.hard_link.c_str());
        // The size is part of the header, so it must be set before the header is written. Links,
        // devices and folders have no data and get 0.
        archive_entry_set_size(entry, la_int64_t(e.data.size()));
        archive_write_header(a, entry);
        if (!e.data.empty())
            archive_write_data(a, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Counts regular files at any depth and ignores folders, so a count of 0 still allows folders to
// have been made.
int count_files(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        n += e.is_regular_file() ? 1 : 0;
    return n;
}

} // namespace

TEST(OdbArchive, UnpacksAJobAndFindsItsMatrix) {
    for (bool zip : {false, true}) {
        TestFolder folder;
        const fs::path archive = folder.path() / (zip ? "job.zip" : "job.tgz");
        write_archive(archive,
                      {{"job1/", AE_IFDIR},
                       {"job1/matrix/matrix", AE_IFREG, "STEP {\nCOL=1\nNAME=PCB\n}\n"},
                       {"job1/steps/pcb/layers/top/features", AE_IFREG, "P 0 0 0 P 0 0\n"}},
                      zip);
        const fs::path work = folder.path() / "work";
        fs::create_directory(work);
        // The result counts files, not entries: the "job1/" entry and the parent folders made on
        // the way are left out.
        EXPECT_EQ(extract_odb_archive(archive, work), 2);
        // The job root is the folder that holds matrix/matrix, here one level below the work
        // folder.
        EXPECT_EQ(find_odb_job_root(work), work / "job1");
        EXPECT_TRUE(remove_work_folder(work));
        EXPECT_FALSE(fs::exists(work));
    }
}

TEST(OdbArchive, RefusesHostileEntriesNamingWhatAndWhere) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* entry;
        const char* reason;
    };
    // One such member fits below the limit of 6000 bytes set further down, but two make 8192, so
    // the second is the one refused.
    const std::string big(4096, 'x');
    const std::vector<Case> cases = {
        {"absolute",
         {{"/tmp/quillon-odb-escape", AE_IFREG, "x"}},
         "/tmp/quillon-odb-escape",
         "absolute name"},
        {"dot dot", {{"job/../../escape.txt", AE_IFREG, "x"}}, "job/../../escape.txt", "\"..\""},
        {"backslash dot dot", {{"job\\..\\..\\escape.txt", AE_IFREG, "x"}}, "escape.txt", "\"..\""},
        {"drive", {{"C:/escape.txt", AE_IFREG, "x"}}, "C:/escape.txt", "absolute name"},
        {"symlink", {{"job/link", AE_IFLNK, "", "/etc"}}, "job/link", "symbolic link"},
        {"hard link",
         {{"job/a", AE_IFREG, "x"}, {"job/b", AE_IFREG, "", "", "job/a"}},
         "job/b",
         "hard link"},
        {"device", {{"job/dev", AE_IFCHR}}, "job/dev", "device"},
        {"fifo", {{"job/fifo", AE_IFIFO}}, "job/fifo", "device, fifo or socket"},
        {"too many",
         {{"a", AE_IFREG, "1"}, {"b", AE_IFREG, "2"}, {"c", AE_IFREG, "3"}, {"d", AE_IFREG, "4"}},
         "'d'",
         "more than 3 entries"},
        {"bomb",
         {{"job/big", AE_IFREG, big}, {"job/big2", AE_IFREG, big}},
         "job/big2",
         "unpacked size exceed"},
        // Found by fuzzing: the folder could not be made, and the filesystem error left the
        // reader unnamed.
        {"folder over a file",
         {{"job", AE_IFREG, "x"}, {"job/symbols/", AE_IFDIR}},
         "job/symbols/",
         "folder that cannot be made"},
        {"file under a file",
         {{"job", AE_IFREG, "x"}, {"job/matrix/matrix", AE_IFREG, "y"}},
         "job/matrix/matrix",
         "folder that cannot be made"},
    };
    ODB_ARCHIVE_LIMITS limits;
    // Three entries are enough for all the other cases, which have at most two, so each of those
    // fails for its own reason. In the "too many" case the fourth entry, 'd', is the first over
    // the limit.
    limits.max_entries = 3;
    limits.max_total_bytes = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const fs::path archive = folder.path() / "hostile.tgz";
        write_archive(archive, c.entries);
        // The work folder lies beside the archive, so a climbing name would show up in the test
        // folder: work/job/../../escape.txt is escape.txt next to work.
        const fs::path work = folder.path() / "work";
        fs::create_directory(work);
        try {
            extract_odb_archive(archive, work, limits);
            // ADD_FAILURE records the failure without leaving the test, so the checks and the
            // cleanup after the try block still run.
            ADD_FAILURE() << "not refused";
        } catch (const ODB_ARCHIVE_ERROR& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("hostile.tgz"), std::string::npos) << text;
            EXPECT_NE(text.find(c.entry), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        // Nothing landed beside the work folder.
        int outside = 0;
        for (const auto& e : fs::directory_iterator(folder.path()))
            outside += e.path() != work && e.path() != archive ? 1 : 0;
        EXPECT_EQ(outside, 0);
        // The absolute name would land outside the test folder, where the loop above does not
        // look. The path is a fixed one, so a file left there by anything else also fails this.
        EXPECT_FALSE(fs::exists("/tmp/quillon-odb-escape"));
        // Some cases stop after an earlier member was unpacked, so the folder removed here may
        // hold files.
        EXPECT_TRUE(remove_work_folder(work));
    }
}

namespace {

// A tar whose one entry declares `size` bytes (in the base-256 form of large sizes) but holds
// only one block of zeros: a bomb that needs no gigabytes to make.
std::string tar_declaring(const std::string& name, uint64_t size) {
    std::string header(512, '\0');
    // Overwrites in place, so the block stays 512 bytes and the fixed tar offsets hold. The text
    // must fit its field: a name longer than 100 bytes would run into the mode at offset 100.
    auto put = [&](size_t at, const std::string& text) { header.replace(at, text.size(), text); };
    put(0, name);
    put(100, "0000644");
    put(108, "0000000");
    put(116, "0000000");
    // The high bit of the first size byte marks a binary number in place of octal digits. Eleven
    // octal digits end just below 8 GiB, too little for the 10 GiB case.
    header[124] = char(0x80);
    // The lowest byte goes to offset 135 and higher ones to its left. For 10 GiB, 0x280000000,
    // that puts 0x80 at 132 and 0x02 at 131.
    for (int i = 0; i < 8; ++i)
        header[135 - i] = char((size >> (8 * i)) & 0xFF);
    put(136, "00000000000");
    header[156] = '0';
    put(257, "ustar");
    put(263, "00");
    // The checksum is defined with its own field counted as eight blanks, so they must be in place
    // before the sum, and every other field must be final by then.
    put(148, "        ");
    unsigned sum = 0;
    // The loop variable is unsigned so that the 0x80 size byte adds 128; a signed char would take
    // 128 away.
    for (unsigned char c : header)
        sum += c;
    char checksum[8];
    // Six octal digits are always enough: 512 bytes of at most 255 sum to 130560, which is 377000
    // in octal.
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    // Seven characters replace the first seven blanks, six digits and a NUL; the eighth blank
    // stays, as the format expects.
    header.replace(148, 7, std::string(checksum, 6) + '\0');
    return header + std::string(512, '\0');
}

} // namespace

// A member that declares 10 GiB is refused at its header, before a byte of it is written; so
// is one that declares more than the share of the free disk space the unpacking may use.
TEST(OdbArchive, DeclaredSizesAreCheckedBeforeWriting) {
    struct Case {
        const char* what;
        uint64_t size;
        double share;
        const char* reason;
    };
    // 10 times 1073741824 is 10737418240, the number the first message must repeat. In the second
    // case the share is so small that even a petabyte of free space would allow about one byte, so
    // 4096 is too much on any real disk.
    const Case cases[] = {
        {"10 GiB of zeros", uint64_t(10) << 30, 0.5,
         "declares 10737418240 bytes, which makes the unpacked size exceed"},
        {"beyond the free space", 4096, 1e-15, "of the space free on the disk of the work folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        folder.write("bomb.tar", tar_declaring("job/zeros", c.size));
        const fs::path work = folder.path() / "work";
        fs::create_directory(work);
        ODB_ARCHIVE_LIMITS limits;
        limits.free_space_share = c.share;
        try {
            extract_odb_archive(folder.path() / "bomb.tar", work, limits);
            ADD_FAILURE() << "not refused";
        } catch (const ODB_ARCHIVE_ERROR& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("bomb.tar': entry 'job/zeros'"), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        EXPECT_EQ(count_files(work), 0) << "nothing of the entry was written";
    }
}

// A zip entry may declare less than its data inflates to (4 MiB of zeros, the three declared
// sizes patched down to 100 bytes): libarchive hands out most of the data before it sees the
// lie, so the running count stops the entry at the limit, and no more than the limit is
// written.
TEST(OdbArchive, AnEntryThatInflatesBeyondItsDeclaredSizeStopsAtTheLimit) {
    TestFolder folder;
    const fs::path archive = folder.path() / "lying.zip";
    // Zeros compress to a small fraction of their 4194304 bytes, so the archive stays tiny.
    write_archive(archive, {{"job/zeros", AE_IFREG, std::string(4 << 20, '\0')}}, true);
    std::string bytes;
    {
        std::ifstream in(archive, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Zip stores its numbers with the lowest byte first, so 100 becomes 0x64 followed by three
    // zero bytes.
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(v >> (8 * i));
    };
    int patched = 0;
    // The bound keeps the patches inside the string: the farthest one, at + 24, touches bytes up
    // to at + 27. Records are found by their signatures, not by following the zip structure.
    for (size_t at = 0; at + 30 < bytes.size(); ++at) {
        if (bytes.compare(at, 4, "PK\x03\x04") == 0) {
            put32(at + 22, 100); // the local header's uncompressed size
            ++patched;
        } else if (bytes.compare(at, 4, "PK\x07\x08") == 0) {
            put32(at + 12, 100); // the data descriptor's
            ++patched;
        } else if (bytes.compare(at, 4, "PK\x01\x02") == 0) {
            put32(at + 24, 100); // the central directory's
            ++patched;
        }
    }
    // Exactly one record of each kind is expected. A missing descriptor, or a signature that turns
    // up by chance in the compressed data, stops the test here before it can check something else.
    ASSERT_EQ(patched, 3);
    // The temporary stream closes at the end of this statement, so the patched bytes are on file
    // before the extraction opens it.
    std::ofstream(archive, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    const fs::path work = folder.path() / "work";
    fs::create_directory(work);
    ODB_ARCHIVE_LIMITS limits;
    // The limit lies between the declared 100 bytes and the real 4 MiB: the check on the declared
    // size lets the entry pass, and only the count of bytes received can stop it.
    limits.max_total_bytes = 6000;
    try {
        extract_odb_archive(archive, work, limits);
        ADD_FAILURE() << "not refused";
    } catch (const ODB_ARCHIVE_ERROR& e) {
        const std::string text = e.what();
        // This wording has no "declares ... bytes", which tells the running count apart from the
        // refusal at the header.
        EXPECT_NE(text.find("lying.zip': entry 'job/zeros' makes the unpacked size exceed"),
                  std::string::npos)
            << text;
    }
    // Part of the entry may already be on disk when the limit is reached, so the test bounds the
    // bytes written and does not ask for none.
    uintmax_t written = 0;
    for (const auto& e : fs::recursive_directory_iterator(work))
        written += e.is_regular_file() ? e.file_size() : 0;
    EXPECT_LE(written, 6000u);
}

TEST(OdbArchive, DamagedArchiveIsAClearError) {
    TestFolder folder;
    // The explicit length is needed because the fourth byte is NUL, where a plain C string would
    // end. The text starts like a gzip header, but no valid compressed data follows.
    folder.write("broken.tgz", std::string("\x1f\x8b\x08\x00garbage", 12));
    const fs::path work = folder.path() / "work";
    fs::create_directory(work);
    try {
        extract_odb_archive(folder.path() / "broken.tgz", work);
        ADD_FAILURE() << "not refused";
    } catch (const ODB_ARCHIVE_ERROR& e) {
        EXPECT_NE(std::string(e.what()).find("broken.tgz"), std::string::npos) << e.what();
    }
    EXPECT_EQ(count_files(work), 0);
}

TEST(OdbArchive, RemovingTheWorkFolderLeavesLinkTargetsAlone) {
    TestFolder folder;
    const fs::path outside = folder.path() / "keep";
    fs::create_directory(outside);
    folder.write("keep/precious.txt", "data");
    const fs::path work = folder.path() / "work";
    fs::create_directories(work / "sub");
    // The link sits one level down, so the removal meets it while descending. It must delete the
    // link itself and not enter the folder behind it, or precious.txt would be lost.
    fs::create_directory_symlink(outside, work / "sub" / "link");
    EXPECT_TRUE(remove_work_folder(work));
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

TEST(OdbArchive, ArchiveNames) {
    // Only the name is judged, as none of these files exist. Upper case counts too, as "b.TAR"
    // shows.
    for (const char* yes : {"a.tgz", "b.TAR", "c.tar.gz", "d.bz2", "e.zip"})
        EXPECT_TRUE(is_odb_archive_name(yes)) << yes;
    for (const char* no : {"a.gbr", "folder", "x.txt"})
        EXPECT_FALSE(is_odb_archive_name(no)) << no;
}

#pragma once
// A font made from a logical-font record, with the metrics the original text API reported, and
// the table of font files a project installs for its run.
//
// Faces are found through fontconfig with the metric-compatible substitutes named first:
// "Arial" draws with Liberation Sans, "Times New Roman" with Liberation Serif, "Courier New" with
// Liberation Mono, "MS Sans Serif" and the other old bitmap faces with a sans face. Text is drawn
// without anti-aliasing, as the original display did.

#include "platform/LogFont.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qlx {

struct STextMetrics {
    int height = 0;            // ascent + descent: the cell height, the height of one line
    int ascent = 0;            // baseline to the top of the cell
    int descent = 0;           // baseline to the bottom of the cell
    int internalLeading = 0;   // height minus the character (em) height
    int externalLeading = 0;   // extra space the face suggests between lines
    int averageCharWidth = 0;  // width of 'x', as the original reported for proportional faces
    int maxCharWidth = 0;
};

class CFont {
public:
    // The default font: 12-pixel character height in the default sans face.
    CFont();
    explicit CFont(const SLogFont& record);

    const SLogFont& record() const { return m_record; }
    const QFont& qt() const { return m_font; }
    const STextMetrics& metrics() const { return m_metrics; }
    // Escapement in degrees, counter-clockwise (0 for horizontal text).
    double angle() const { return m_record.escapement / 10.0; }

    // The font family Qt resolved the face to (for example "Liberation Sans" for "Arial").
    QString ResolvedFamily() const;

    // The fontconfig-friendly family names tried for a face, best first ("Arial" gives
    // "Liberation Sans", "Arial", "sans-serif").
    static QStringList FamiliesFor(const QString& face, uint8_t pitchAndFamily);

private:
    void Build();

    SLogFont m_record;
    QFont m_font;
    STextMetrics m_metrics;
};

// The fonts a drawer makes from logical-font records, kept for their next use. A project uses a
// handful of fonts; a script that keeps making new sizes must not grow the cache without end, so
// past `capacity` fonts the oldest goes.
class CFontCache {
public:
    explicit CFontCache(size_t capacity) : m_capacity(capacity) {}

    // The font of the record, made on its first use; valid until `capacity` other records follow.
    const CFont& FontFor(const SLogFont& record);

private:
    size_t m_capacity;
    std::vector<std::pair<SLogFont, std::unique_ptr<CFont>>> m_fonts;
};

// Font files a project installs for the rest of its run (they become usable by face name at
// once). The destructor removes what is still installed.
class CFontTable {
public:
    CFontTable() = default;
    ~CFontTable();
    CFontTable(const CFontTable&) = delete;
    CFontTable& operator=(const CFontTable&) = delete;

    // Adds a font file (host path, UTF-8). False when the file cannot be read or holds no font.
    bool Install(const std::string& hostPath);
    // Removes every font this table installed; returns how many there were.
    int RemoveAll();
    // The family names the installed files brought, in installation order.
    std::vector<QString> Families() const;

private:
    struct SEntry {
        int id = -1;
        std::string path;
        QStringList families;
    };
    std::vector<SEntry> m_entries;
};

} // namespace qlx

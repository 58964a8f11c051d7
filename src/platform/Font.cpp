#include "platform/Font.h"

#include "platform/DrawDevice.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qlx {

namespace {

// Faces of the original desktop and the installed faces that share their metrics, so that text
// laid out by the author still fits its boxes. The old bitmap faces have no metric twin; a sans
// face of similar width stands in.
struct SFaceSubstitute {
    const char* face;
    const char* substitute;
};
constexpr SFaceSubstitute kFaceSubstitutes[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},
    {"system", "Liberation Sans"},
    {"tahoma", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"ms serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},
    {"lucida console", "DejaVu Sans Mono"},
};

constexpr int kDefaultCharacterHeight = 12;
// Character heights beyond this are taken as this: no screen is that tall, and the font look-up
// of a taller one crawls (or, where the metrics stop growing, never ends).
constexpr int kMaxFontPixels = 8192;
constexpr int kMaxCellSteps = 64;

int CellHeightAt(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    QFontMetrics fm(font);
    return fm.ascent() + fm.descent();
}

} // namespace

QStringList CFont::FamiliesFor(const QString& face, uint8_t pitchAndFamily)
{
    QStringList families;
    const QString trimmed = face.trimmed();
    if (!trimmed.isEmpty())
        families << trimmed;
    const QString lower = trimmed.toLower();
    for (const SFaceSubstitute& s : kFaceSubstitutes) {
        if (lower == QLatin1String(s.face)) {
            families << QString::fromLatin1(s.substitute);
            break;
        }
    }
    switch (pitchAndFamily & 0xF0) {
    case kFfRoman: families << QStringLiteral("Liberation Serif") << QStringLiteral("serif"); break;
    case kFfModern: families << QStringLiteral("Liberation Mono") << QStringLiteral("monospace"); break;
    default:
        if ((pitchAndFamily & 0x03) == 1)
            families << QStringLiteral("Liberation Mono") << QStringLiteral("monospace");
        else
            families << QStringLiteral("Liberation Sans") << QStringLiteral("sans-serif");
        break;
    }
    families.removeDuplicates();
    return families;
}

CFont::CFont()
{
    m_record.height = -kDefaultCharacterHeight;
    Build();
}

CFont::CFont(const SLogFont& record) : m_record(record)
{
    Build();
}

void CFont::Build()
{
    QFont font;
    font.setFamilies(FamiliesFor(DecodeWindows1252(m_record.faceName), m_record.pitchAndFamily));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    const int weight = m_record.weight <= 0 ? int(kFwNormal) : std::clamp(int(m_record.weight), 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(m_record.italic != 0);
    font.setUnderline(m_record.underline != 0);
    font.setStrikeOut(m_record.strikeOut != 0);

    int pixelSize = kDefaultCharacterHeight;
    if (m_record.height < 0) {
        // Widened first: the height may be the most negative 32-bit number.
        pixelSize = int(std::clamp<int64_t>(-int64_t(m_record.height), 1, kMaxFontPixels));
    } else if (m_record.height > 0) {
        // A cell height: find the largest character height whose cell is not taller. The
        // estimate from one measurement is off by a few pixels at most; the steps are bounded
        // so that a font whose metrics stop growing cannot hold the look-up.
        const int cell = std::min(m_record.height, kMaxFontPixels);
        pixelSize = cell;
        const int measured = CellHeightAt(font, pixelSize);
        if (measured > 0)
            pixelSize = std::clamp(int(std::lround(double(cell) * pixelSize / measured)), 1, kMaxFontPixels);
        for (int step = 0; step < kMaxCellSteps && pixelSize > 1 && CellHeightAt(font, pixelSize) > cell; ++step)
            --pixelSize;
        for (int step = 0; step < kMaxCellSteps && pixelSize < kMaxFontPixels && CellHeightAt(font, pixelSize + 1) <= cell;
             ++step)
            ++pixelSize;
    }
    font.setPixelSize(pixelSize);

    if (m_record.width > 0) {
        const int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(int(std::lround(100.0 * m_record.width / natural)), 1, 4000));
    }

    QFontMetrics fm(font);
    m_metrics.ascent = fm.ascent();
    m_metrics.descent = fm.descent();
    m_metrics.height = fm.ascent() + fm.descent();
    m_metrics.internalLeading = std::max(0, m_metrics.height - pixelSize);
    m_metrics.externalLeading = std::max(0, fm.leading());
    m_metrics.averageCharWidth = fm.averageCharWidth();
    m_metrics.maxCharWidth = fm.maxWidth();
    m_font = font;
}

QString CFont::ResolvedFamily() const
{
    return QFontInfo(m_font).family();
}

CFontTable::~CFontTable()
{
    RemoveAll();
}

bool CFontTable::Install(const std::string& hostPath)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(hostPath.data(), qsizetype(hostPath.size())));
    if (id < 0)
        return false;
    m_entries.push_back({id, hostPath, QFontDatabase::applicationFontFamilies(id)});
    return true;
}

int CFontTable::RemoveAll()
{
    const int count = int(m_entries.size());
    for (const SEntry& e : m_entries)
        QFontDatabase::removeApplicationFont(e.id);
    m_entries.clear();
    return count;
}

std::vector<QString> CFontTable::Families() const
{
    std::vector<QString> out;
    for (const SEntry& e : m_entries)
        for (const QString& f : e.families)
            out.push_back(f);
    return out;
}

const CFont& CFontCache::FontFor(const SLogFont& record)
{
    for (const auto& [held, font] : m_fonts)
        if (held == record)
            return *font;
    if (m_fonts.size() >= m_capacity)
        m_fonts.erase(m_fonts.begin());
    m_fonts.emplace_back(record, std::make_unique<CFont>(record));
    return *m_fonts.back().second;
}

} // namespace qlx

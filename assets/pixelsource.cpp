// Writes pictures' pixels as C++ source: quorvane-pixel-source OUT.cpp HEADER NAME=PICTURE...
// Each NAME becomes a StoredPixels of that picture, premultiplied ARGB where it has an alpha
// channel and RGB32 where it has none, the formats the screen's pixmaps take without converting.
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

// Puts out one string literal for each row of the picture; the compiler joins neighbouring
// literals into a single array. A row is written at its full bytesPerLine, so the array can be
// read back with the same stride that main stores beside it.
void writeArray(QTextStream &out, const QString &name, const QImage &image)
{
    const uchar *bits = image.constBits();
    out << "alignas(16) const char " << name << "Bits[] =\n";
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = bits + qsizetype(y) * image.bytesPerLine();
        out << "    \"";
        // Each byte becomes an escape with two digits, so 10 gives \x0a. Escaping printable bytes
        // too matters: a hex escape runs on over any hex digit that follows it, so a plain "a"
        // after one would be swallowed.
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
            out << QStringLiteral("\\x%1").arg(line[x], 2, 16, QLatin1Char('0'));
        out << "\"\n";
    }
    out << "    ;\n";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.cpp HEADER NAME=PICTURE...\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    QTextStream out(&file);
    out << "// Made by quorvane-pixel-source from the pictures named below; not to be edited.\n";
    out << "#include \"" << argv[2] << "\"\n\nnamespace {\n\n";
    QStringList stored;
    for (int i = 3; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = argument.left(equals);
        const QString path = argument.mid(equals + 1);
        QImage image(path);
        // Without an equals sign the index is -1 and the whole argument lands in path; an index of
        // 0 means an empty name. Both are refused here.
        if (equals <= 0 || image.isNull()) {
            std::fprintf(stderr, "%s: cannot read the picture %s\n", argv[0], qPrintable(path));
            return 1;
        }
        const bool alpha = image.hasAlphaChannel();
        image.convertTo(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        out << "// " << path.section(QLatin1Char('/'), -1) << "\n";
        writeArray(out, name, image);
        out << "\n";
        // Held back until the unnamed namespace is closed: the definitions must match the extern
        // declarations in HEADER, while the arrays stay private to the generated source.
        stored << QStringLiteral("const StoredPixels %1 = {reinterpret_cast<const uchar *>(%1Bits), %2, %3, %4, "
                                 "QImage::%5};\n")
                      .arg(name)
                      .arg(image.width())
                      .arg(image.height())
                      .arg(image.bytesPerLine())
                      .arg(alpha ? QStringLiteral("Format_ARGB32_Premultiplied") : QStringLiteral("Format_RGB32"));
    }
    out << "} // namespace\n\n";
    for (const QString &line : stored)
        out << line;
    out.flush();
    return out.status() == QTextStream::Ok && file.flush() ? 0 : 1;
}

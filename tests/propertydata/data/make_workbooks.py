"""Workbooks for the property-list tests, made with openpyxl and xlwt, and
the tables that xlsx2csv and xlrd read from them.

  make_workbooks.py make OUTDIR        writes the workbooks, prints their names
  make_workbooks.py table FILE SHEET   prints the reference table as JSON
  make_workbooks.py big OUTDIR ROWS COLS   one list as .csv, .xlsx and .xls
"""
import csv, datetime, io, json, re, shutil, subprocess, sys, zipfile

AREA = "面積"


def convert_to_shared_strings(path):
    """Moves every inline string of the workbook into shared strings; the
    first one gets a rich-text run and a phonetic guide."""
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    strings = []

    def take(m):
        text = m.group(2)
        strings.append(text)
        return '<c r="%s" t="s"><v>%d</v></c>' % (m.group(1), len(strings) - 1)

    for name in list(parts):
        if name.startswith("xl/worksheets/"):
            xml = parts[name].decode("utf-8")
            xml = re.sub(r'<c r="([A-Z]+[0-9]+)" t="inlineStr"><is><t>(.*?)</t></is></c>', take, xml)
            parts[name] = xml.encode("utf-8")
    items = []
    for i, s in enumerate(strings):
        if i == 0:
            items.append('<si><r><t>%s</t></r><r><rPr><b/></rPr><t></t></r><rPh sb="0" eb="1"><t>ふりがな</t></rPh></si>' % s)
        else:
            items.append("<si><t>%s</t></si>" % s)
    parts["xl/sharedStrings.xml"] = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">%s</sst>'
                                     % "".join(items)).encode("utf-8")
    rels = parts["xl/_rels/workbook.xml.rels"].decode("utf-8")
    rels = rels.replace("</Relationships>",
                        '<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                        'relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    parts["xl/_rels/workbook.xml.rels"] = rels.encode("utf-8")
    types = parts["[Content_Types].xml"].decode("utf-8")
    types = types.replace("</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                          'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    parts["[Content_Types].xml"] = types.encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for n, b in parts.items():
            z.writestr(n, b)


def fill_listing(ws, top=3, left=2):
    rows = [["価格", "土地面積", "登録日", "可否", "所在地"],
            [123.456, 123.456, datetime.date(2024, 1, 2), True, "東京都港区"],
            [2480, 55.5, datetime.datetime(2024, 5, 6, 7, 8), False, "駅徒歩5分、2LDK"],
            [-0.5, 1e7, None, None, "㈱ブリンケルト"],
            [None, 99.999, "文字", 0, "家\U0001F600族"]]
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.cell(row=top + r, column=left + c, value=v)


def make(out):
    import openpyxl
    import xlwt
    names = []

    def xlsx(name, build):
        wb = openpyxl.Workbook()
        build(wb)
        wb.save("%s/%s" % (out, name))
        names.append(name)

    xlsx("range_b3.xlsx", lambda wb: fill_listing(wb.active))
    xlsx("shared.xlsx", lambda wb: fill_listing(wb.active, 1, 1))
    convert_to_shared_strings(out + "/shared.xlsx")
    xlsx("single.xlsx", lambda wb: wb.active.cell(row=1, column=1, value=42.5))
    xlsx("empty.xlsx", lambda wb: None)

    def two_sheets(wb):
        wb.active.cell(row=1, column=1, value="first sheet")
        second = wb.create_sheet("二枚目")
        fill_listing(second, 2, 1)
        wb.active = 1
    xlsx("second_active.xlsx", two_sheets)

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("一覧")
    date_style = xlwt.easyxf(num_format_str="yyyy/mm/dd")
    listing = [["価格", "土地面積", "登録日", "可否", "所在地"],
               [123.456, 123.456, datetime.date(2024, 1, 2), True, "東京都港区"],
               [2480, 55.5, datetime.date(2024, 5, 6), False, "駅徒歩5分"],
               [-0.5, 1e7, None, None, "㈱ブリンケルト"]]
    for r, row in enumerate(listing):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, datetime.date):
                sheet.write(r + 2, c + 1, v, date_style)
            else:
                sheet.write(r + 2, c + 1, v)
    book.add_sheet("二枚目").write(0, 0, "second")
    book.save(out + "/listing.xls")
    names.append("listing.xls")
    print("\n".join(names))


def number_rule(cells):
    """cells: rows of (kind, value); kind 't' text, 'n' number, 'o' other, '' empty.
    The used range, then numbers as %.0f, or %.2f under a heading with 面積."""
    used = [(r, c) for r, row in enumerate(cells) for c, (k, _) in enumerate(row) if k]
    if not used:
        return []
    r0, r1 = min(r for r, _ in used), max(r for r, _ in used)
    c0, c1 = min(c for _, c in used), max(c for _, c in used)
    table = []
    for r in range(r0, r1 + 1):
        row = cells[r] + [("", "")] * (c1 + 1 - len(cells[r]))
        out = []
        for c in range(c0, c1 + 1):
            k, v = row[c]
            if k == "t":
                # What code page 932 cannot hold becomes "?" on its own.
                out.append(v.encode("cp932", errors="replace").decode("cp932"))
            elif k == "n":
                area = table and AREA in table[0][c - c0]
                out.append(("%.2f" if area else "%.0f") % float(v))
            else:
                out.append("")
        table.append(out)
    return table


def reference(path, sheet):
    if path.endswith(".xlsx"):
        text = subprocess.run(["xlsx2csv", "-f", "DATE", "-s", sheet, path], check=True,
                              capture_output=True).stdout.decode("utf-8")
        cells = []
        for row in csv.reader(io.StringIO(text)):
            kinds = []
            for v in row:
                if v == "":
                    kinds.append(("", ""))
                elif v in ("DATE", "TRUE", "FALSE"):
                    kinds.append(("o", v))
                elif re.fullmatch(r"-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?", v):
                    kinds.append(("n", v))
                else:
                    kinds.append(("t", v))
            cells.append(kinds)
    else:
        import xlrd
        sh = xlrd.open_workbook(path).sheet_by_index(int(sheet) - 1)
        kind = {xlrd.XL_CELL_TEXT: "t", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_DATE: "o",
                xlrd.XL_CELL_BOOLEAN: "o", xlrd.XL_CELL_ERROR: "o"}
        cells = [[(kind.get(sh.cell_type(r, c), ""), sh.cell_value(r, c)) for c in range(sh.ncols)]
                 for r in range(sh.nrows)]
    print(json.dumps(number_rule(cells), ensure_ascii=False))


def big(out, rows, cols):
    import openpyxl
    import xlwt
    header = ["項目%d" % c for c in range(cols)]
    header[3] = "土地面積"

    def value(r, c):
        return ("東京都港区%d丁目" % r) if c % 3 == 0 else (r * 31 + c) * 1.25

    with open(out + "/big.csv", "w", encoding="cp932", newline="") as f:
        w = csv.writer(f, lineterminator="\r\n")
        w.writerow(header)
        for r in range(rows):
            w.writerow([value(r, c) for c in range(cols)])
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet()
    ws.append(header)
    for r in range(rows):
        ws.append([value(r, c) for c in range(cols)])
    wb.save(out + "/big.xlsx")
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("list")
    for c, h in enumerate(header):
        sheet.write(0, c, h)
    for r in range(rows):
        for c in range(cols):
            sheet.write(r + 1, c, value(r, c))
    book.save(out + "/big.xls")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "big":
        big(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        reference(sys.argv[2], sys.argv[3])

#!/usr/bin/python3
"""Writes the property-outline data of the starter set into this folder:
the reading rules of 表示ルール, a sample property list (CSV in code page 932
and .xlsx) in 物件情報CSV, and the outline samples 物件情報/db.xdb.

    /usr/bin/python3 make_outline_data.py     (the workbook needs openpyxl)
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

COLUMNS = ["物件種別", "物件名", "価格", "所在地", "交通", "最寄駅", "駅徒歩", "土地面積", "建物面積",
           "専有面積", "間取り", "築年月", "構造", "用途地域", "建ぺい率", "容積率", "取引態様", "備考"]
C = {name: i for i, name in enumerate(COLUMNS)}

RECORDS = [
    ["戸建", "港南台ガーデンハウス", "4280", "神奈川県横浜市港南区港南台3丁目", "JR根岸線", "港南台", "徒歩8分",
     "125.40", "98.55", "", "4LDK", "2016年3月", "木造2階建", "第一種低層住居専用地域", "50", "100", "仲介", "駐車2台可"],
    ["マンション", "グランフォルテ本町", "3650", "大阪府大阪市中央区本町2丁目", "大阪メトロ御堂筋線", "本町",
     "徒歩4分", "", "", "68.12", "3LDK", "2009年11月", "RC造14階建の7階", "商業地域", "80", "600", "売主", "南向き"],
    ["土地", "緑が丘分譲地 区画A", "2380", "愛知県名古屋市名東区緑が丘", "地下鉄東山線", "一社", "徒歩15分",
     "165.30", "", "", "", "", "", "第一種中高層住居専用地域", "60", "200", "仲介", "建築条件なし"],
    ["戸建", "桜台の家", "3180", "埼玉県さいたま市浦和区桜台1丁目", "JR京浜東北線", "北浦和", "徒歩12分",
     "110.00", "92.30", "", "3LDK", "2020年7月", "木造2階建", "第一種住居地域", "60", "200", "売主", "新築"],
    ["マンション", "リバーサイド東陽", "2490", "東京都江東区東陽4丁目", "東京メトロ東西線", "東陽町",
     "徒歩6分", "", "", "55.80", "2LDK", "2003年2月", "SRC造11階建の3階", "準工業地域", "60", "300", "仲介", ""],
    ["土地", "青葉台 売地", "5600", "神奈川県横浜市青葉区青葉台2丁目", "東急田園都市線", "青葉台", "徒歩9分",
     "198.45", "", "", "", "", "", "第一種低層住居専用地域", "40", "80", "仲介", "古家あり"],
    ["戸建", "朝霧の丘 3号棟", "2980", "兵庫県明石市朝霧南町", "JR山陽本線", "朝霧", "徒歩10分",
     "132.10", "101.20", "", "4LDK", "2024年1月", "木造2階建", "第一種低層住居専用地域", "50", "100", "売主", "全4棟"],
    ["マンション", "パークヒルズ円山", "1980", "北海道札幌市中央区北1条西", "地下鉄東西線", "円山公園",
     "徒歩3分", "", "", "72.45", "3LDK", "1998年9月", "RC造8階建の5階", "第二種住居地域", "60", "300", "仲介",
     "リフォーム済"],
    ["土地", "天神南 事業用地", "12800", "福岡県福岡市中央区渡辺通", "地下鉄七隈線", "天神南", "徒歩2分",
     "240.00", "", "", "", "", "", "商業地域", "80", "600", "仲介", ""],
    ["戸建", "鴨川の家", "", "京都府京都市左京区下鴨", "京阪本線", "出町柳", "徒歩14分",
     "88.70", "76.10", "", "3DK", "1985年4月", "木造2階建", "第一種中高層住居専用地域", "60", "200", "仲介",
     "価格応相談"],
]


def slot(column=-1, unit="", pairs=()):
    return {"column": column, "unit": unit, "pairs": list(pairs)}


def item(name, *slots):
    return {"name": name, "slots": list(slots)}


# Every slot finds its columns by a word of the list's first line, so that
# the rules fit an agent's own list whatever its column order. A list may
# carry its units in the values ("4280万円", "125.40㎡") or only in its first
# line ("価格(万円)"): the unit is added where a value lacks it and never
# doubled. Each area has its own item: one slot over every column naming
# "面積" would run the land, building and floor areas together.
NAME = item("◆物件名／", slot("物件名"))
PRICE = item("◆価格／", slot("価格", "万円"))
PLACE = item("◆所在地／", slot("所在"))
TRAFFIC = item("◆交通／", slot("交通"), slot("最寄", "駅"), slot("徒歩", "分"))
LAND = item("◆土地面積／", slot("土地面積", "㎡"))
BUILDING = item("◆建物面積／", slot("建物面積", "㎡"))
FLOOR = item("◆専有面積／", slot("専有面積", "㎡"))
ROOMS = item("◆間取り／", slot("間取"))
BUILT = item("◆築年月／", slot("築年"))
STRUCTURE = item("◆構造／", slot("構造"))
ZONE = item("◆用途地域／", slot("用途地域"))
RATIOS = item("◆建ぺい率／容積率／", slot("建ぺい", "％"), slot("容積", "％"))
DEAL = item("◆取引態様／", slot("取引", "", [("仲介", "媒介")]))
NOTE = item("◆備考／", slot("備考"))

RULES = {
    "参考ルール1（売買戸建）": [NAME, PRICE, PLACE, TRAFFIC, LAND, BUILDING, ROOMS, BUILT, STRUCTURE, DEAL, NOTE],
    "参考ルール2（売買マンション）": [NAME, PRICE, PLACE, TRAFFIC, FLOOR, ROOMS, BUILT, STRUCTURE, DEAL, NOTE],
    "参考ルール3（売買土地）": [NAME, PRICE, PLACE, TRAFFIC, LAND, ZONE, RATIOS, DEAL, NOTE],
    # Every item: those without a value in a record are left out.
    "自動作成": [NAME, PRICE, PLACE, TRAFFIC, LAND, BUILDING, FLOOR, ROOMS, BUILT, STRUCTURE, ZONE, RATIOS, DEAL,
             NOTE],
}


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def rule_xml(name, items):
    out = ["<Rule><RuleName>%s</RuleName>" % esc(name)]
    for n, it in enumerate(items, 1):
        out.append("<ItemName%d>%s<ItemOrder>%d</ItemOrder>" % (n, esc(it["name"]), n - 1))
        slots = it["slots"] + [slot()] * (7 - len(it["slots"]))
        for k, s in enumerate(slots, 1):
            out.append("<ColumnIndex%d>%s" % (k, esc(str(s["column"]))))
            for j in range(1, 14):
                a, b = s["pairs"][j - 1] if j <= len(s["pairs"]) else ("", "")
                active = 1 if j <= len(s["pairs"]) else 0
                out.append("<PairA-%d>%s</PairA-%d><PairB-%d>%s</PairB-%d><Active-%d>%d</Active-%d>"
                           % (j, esc(a), j, j, esc(b), j, j, active, j))
            out.append("<Unit%d>%s</Unit%d></ColumnIndex%d>" % (k, esc(s["unit"]), k, k))
        out.append("</ItemName%d>" % n)
    out.append("</Rule>")
    return "".join(out)


SAMPLES = [
    ("売買戸建", "◆価格／4,280万円\n◆所在地／神奈川県横浜市港南区港南台3丁目\n◆交通／JR根岸線「港南台」駅 徒歩8分\n"
     "◆土地面積／125.40㎡\n◆建物面積／98.55㎡\n◆間取り／4LDK\n◆築年月／2016年3月\n◆構造／木造2階建\n◆取引態様／媒介"),
    ("売買マンション", "◆価格／3,650万円\n◆所在地／大阪府大阪市中央区本町2丁目\n◆交通／大阪メトロ御堂筋線「本町」駅 徒歩4分\n"
     "◆専有面積／68.12㎡\n◆間取り／3LDK\n◆築年月／2009年11月\n◆構造／RC造14階建の7階\n◆管理費／月額12,000円\n◆取引態様／売主"),
    ("売買土地", "◆価格／2,380万円\n◆所在地／愛知県名古屋市名東区緑が丘\n◆交通／地下鉄東山線「一社」駅 徒歩15分\n"
     "◆土地面積／165.30㎡\n◆用途地域／第一種中高層住居専用地域\n◆建ぺい率／60％　◆容積率／200％\n◆建築条件／なし\n◆取引態様／媒介"),
    ("賃貸マンション", "◆賃料／85,000円\n◆管理費／5,000円\n◆敷金／1ヶ月　◆礼金／1ヶ月\n◆所在地／東京都江東区東陽4丁目\n"
     "◆交通／東京メトロ東西線「東陽町」駅 徒歩6分\n◆専有面積／32.40㎡\n◆間取り／1LDK\n◆築年月／2012年5月\n◆取引態様／媒介"),
]


def db_xdb():
    out = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DB>\n"]
    for title, body in SAMPLES:
        # The body starts on the line after its tag and ends with a line
        # break and the two tabs of the indentation.
        out.append("\t<SET>\n\t\t<Title>%s</Title>\n\t\t<Body>\n%s\n\t\t</Body>\n\t</SET>\n" % (esc(title), esc(body)))
    out.append("</DB>\n")
    return "".join(out)


def main():
    rules = os.path.join(HERE, "表示ルール")
    lists = os.path.join(HERE, "物件情報CSV")
    samples = os.path.join(HERE, "物件情報")
    for d in (rules, lists, samples):
        os.makedirs(d, exist_ok=True)
    for name, items in RULES.items():
        with open(os.path.join(rules, name + ".xml"), "w", encoding="utf-8", newline="") as f:
            f.write(rule_xml(name, items))
    lines = [",".join(COLUMNS)] + [",".join(r) for r in RECORDS]
    with open(os.path.join(lists, "物件一覧サンプル.csv"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
    with open(os.path.join(samples, "db.xdb"), "w", encoding="utf-8", newline="") as f:
        f.write(db_xdb())
    try:
        import openpyxl
    except ImportError:
        print("openpyxl is missing: 物件一覧サンプル.xlsx is left as it is")
        return
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "物件一覧"
    ws.append(COLUMNS)
    for r in RECORDS:
        row = []
        for c, v in enumerate(r):
            # Prices and areas as numbers, as an agent's sheet holds them.
            if COLUMNS[c] in ("価格", "土地面積", "建物面積", "専有面積", "建ぺい率", "容積率") and v:
                row.append(float(v))
            else:
                row.append(v if v else None)
        ws.append(row)
    wb.save(os.path.join(lists, "物件一覧サンプル.xlsx"))


if __name__ == "__main__":
    main()

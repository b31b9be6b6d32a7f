-- The station and postal-code tables of the company wizard's station search,
-- made in 自社情報/LineName.sqlite when the file is missing. The lines,
-- stations, postal codes and towns below are made up for trying the search;
-- an office loads the data it holds into the same tables (see the README).

CREATE TABLE MT_RAIL_PREF(
    pref_cd INTEGER PRIMARY KEY,
    pref_name TEXT NOT NULL
);

CREATE TABLE MT_RAIL_STATION(
    station_cd INTEGER PRIMARY KEY,
    station_name TEXT NOT NULL,
    line_cd INTEGER NOT NULL,
    line_name TEXT NOT NULL,
    pref_cd INTEGER NOT NULL
);
CREATE INDEX MT_RAIL_STATION_line ON MT_RAIL_STATION(line_cd);
CREATE INDEX MT_RAIL_STATION_pref ON MT_RAIL_STATION(pref_cd);

-- zip_code: seven digits without hyphen, kept as text for leading zeros.
CREATE TABLE MT_ZIP_ALL(
    zip_code TEXT NOT NULL,
    pref TEXT NOT NULL,
    city TEXT NOT NULL,
    town TEXT NOT NULL
);
CREATE INDEX MT_ZIP_ALL_zip ON MT_ZIP_ALL(zip_code);

INSERT INTO MT_RAIL_PREF(pref_cd, pref_name) VALUES
    (1, '北海道'), (2, '青森県'), (3, '岩手県'), (4, '宮城県'), (5, '秋田県'),
    (6, '山形県'), (7, '福島県'), (8, '茨城県'), (9, '栃木県'), (10, '群馬県'),
    (11, '埼玉県'), (12, '千葉県'), (13, '東京都'), (14, '神奈川県'), (15, '新潟県'),
    (16, '富山県'), (17, '石川県'), (18, '福井県'), (19, '山梨県'), (20, '長野県'),
    (21, '岐阜県'), (22, '静岡県'), (23, '愛知県'), (24, '三重県'), (25, '滋賀県'),
    (26, '京都府'), (27, '大阪府'), (28, '兵庫県'), (29, '奈良県'), (30, '和歌山県'),
    (31, '鳥取県'), (32, '島根県'), (33, '岡山県'), (34, '広島県'), (35, '山口県'),
    (36, '徳島県'), (37, '香川県'), (38, '愛媛県'), (39, '高知県'), (40, '福岡県'),
    (41, '佐賀県'), (42, '長崎県'), (43, '熊本県'), (44, '大分県'), (45, '宮崎県'),
    (46, '鹿児島県'), (47, '沖縄県');

-- Made-up lines. 北辰急行線 runs through two prefectures, so it is listed
-- under both.
INSERT INTO MT_RAIL_STATION(station_cd, station_name, line_cd, line_name, pref_cd) VALUES
    (9900101, '桜ヶ丘駅', 99001, '桜ヶ丘電鉄本線', 13),
    (9900102, '桜町駅', 99001, '桜ヶ丘電鉄本線', 13),
    (9900103, '緑ヶ丘公園駅', 99001, '桜ヶ丘電鉄本線', 13),
    (9900104, '桜ヶ丘車庫前駅', 99001, '桜ヶ丘電鉄本線', 13),
    (9900201, '桜ヶ丘駅', 99002, '桜ヶ丘電鉄支線', 13),
    (9900202, '花見台駅', 99002, '桜ヶ丘電鉄支線', 13),
    (9900301, '北辰中央駅', 99003, '北辰急行線', 13),
    (9900302, '星見橋駅', 99003, '北辰急行線', 13),
    (9900303, '星野駅', 99003, '北辰急行線', 11),
    (9900304, '北辰ニュータウン駅', 99003, '北辰急行線', 11),
    (9900401, 'みなと中央駅', 99004, 'みなと臨海線', 14),
    (9900402, '潮見台駅', 99004, 'みなと臨海線', 14),
    (9900403, '灯台公園駅', 99004, 'みなと臨海線', 14),
    (9900501, '白樺駅', 99005, '白樺高原鉄道', 1),
    (9900502, '雪原口駅', 99005, '白樺高原鉄道', 1);

-- Made-up postal codes and towns. 1234500 has two rows: the search takes
-- the last.
INSERT INTO MT_ZIP_ALL(zip_code, pref, city, town) VALUES
    ('1234567', '東京都', '桜ヶ丘市', '桜町'),
    ('1234568', '東京都', '桜ヶ丘市', '緑ヶ丘'),
    ('1234569', '東京都', '桜ヶ丘市', '花見台'),
    ('1234500', '東京都', '桜ヶ丘市', '桜ヶ丘一丁目'),
    ('1234500', '東京都', '桜ヶ丘市', '桜ヶ丘二丁目'),
    ('3456789', '埼玉県', '北辰市', '星野'),
    ('2345678', '神奈川県', 'みなと市', '潮見台'),
    ('2345679', '神奈川県', 'みなと市', '灯台町'),
    ('0987654', '北海道', '白樺郡白樺村', '雪原');

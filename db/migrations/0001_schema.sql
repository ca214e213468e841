-- TOVAK schema: masters, settings, inventory tables and the views the screens read.
-- Audit columns: ins_* filled on insert, upd_* on update; dates carry the time of day.

CREATE TABLE mst_user_id (
    uid_code        varchar(20)  NOT NULL PRIMARY KEY,
    uid_name        varchar(50),
    uid_pass        varchar(128),          -- a salted hash; wide enough for its text form
    uid_privileges  varchar(400) DEFAULT '',
    uid_super       boolean      NOT NULL DEFAULT false,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE setting_system (
    sys_auth       varchar(1) NOT NULL PRIMARY KEY,
    sys_date       date       NOT NULL,
    sys_lock       boolean    NOT NULL DEFAULT false,
    sys_inventory  integer    NOT NULL DEFAULT 0,
    sys_def_tax    smallint   NOT NULL DEFAULT 10,
    sys_ver        text,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE setting_calendar (
    startdate          date    NOT NULL PRIMARY KEY,
    enddate            date    NOT NULL,
    localperiodweek    integer NOT NULL,
    localperiodmonth   integer NOT NULL,
    localperiodyear    integer NOT NULL,
    internationalweek  integer NOT NULL,
    closingreport      boolean NOT NULL DEFAULT false,
    CHECK (enddate >= startdate)
);
CREATE INDEX setting_calendar_end ON setting_calendar (enddate);

CREATE TABLE setting_number (
    code        integer NOT NULL PRIMARY KEY,
    seq_number  numeric NOT NULL DEFAULT 0,
    upd_date    text
);

-- Simple code tables
CREATE TABLE mst_product_brand (
    pbr_code varchar(20) NOT NULL PRIMARY KEY,
    pbr_name varchar(60),
    pbr_desc varchar(60),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_product_group (
    pgr_code   varchar(20) NOT NULL PRIMARY KEY,
    pgr_name   varchar(60),
    pgr_desc   varchar(60),
    pgr_status boolean NOT NULL DEFAULT false,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_package (
    pack_code varchar(20) NOT NULL PRIMARY KEY,
    pack_name varchar(60),
    pack_desc varchar(60),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_remarks (
    remarks_code    varchar(20) NOT NULL PRIMARY KEY,
    remarks_name    varchar(60),
    remarks_desc    varchar(60),
    remarks_default boolean NOT NULL DEFAULT false,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

-- Principals and their links
CREATE TABLE mst_principal (
    princ_code    varchar(20) NOT NULL PRIMARY KEY,
    princ_name    varchar(60),
    princ_addr1   varchar(100),
    princ_addr2   varchar(100),
    princ_city    varchar(50),
    princ_term    integer,
    princ_zip     varchar(20),
    princ_email   varchar(30),
    princ_telp    varchar(20),
    princ_fax     varchar(20),
    princ_contact varchar(20),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_principal_tax (
    princ_tax_code   varchar(20) NOT NULL PRIMARY KEY,
    princ_tax_number varchar(30),
    princ_tax_date   date,
    princ_tax_name   varchar(60),
    princ_tax_addr1  varchar(100),
    princ_tax_addr2  varchar(100),
    princ_tax_city   varchar(50),
    princ_tax_zip    varchar(20),
    princ_tax_serie  varchar(30),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_principal_bank (
    princb_code   varchar(20) NOT NULL PRIMARY KEY,
    princb_desc   varchar(80),
    princb_no_acc varchar(80),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_principal_bg (
    princ_bg_no     varchar(20) NOT NULL PRIMARY KEY,
    princ_bg_bank   varchar(30),
    princ_bg_amount numeric,
    princ_bg_exp    date,
    princ_code      varchar(100),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_principal_tax_list (
    ptl_princ_code     varchar(20) NOT NULL,
    ptl_princ_tax_code varchar(20) NOT NULL,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20),
    PRIMARY KEY (ptl_princ_code, ptl_princ_tax_code)
);

CREATE TABLE mst_principal_bank_list (
    pbl_princ_code  varchar(20) NOT NULL,
    pbl_princb_code varchar(20) NOT NULL,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20),
    PRIMARY KEY (pbl_princ_code, pbl_princb_code)
);

CREATE TABLE mst_principal_bg_list (
    pbgl_princ_code  varchar(20) NOT NULL,
    pbgl_princ_bg_no varchar(20) NOT NULL,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20),
    PRIMARY KEY (pbgl_princ_code, pbgl_princ_bg_no)
);

-- Products
CREATE TABLE mst_product (
    prd_code       varchar(20)  NOT NULL PRIMARY KEY,
    prd_name       varchar(100),
    prd_princ_code varchar(20),
    prd_pgr_code   varchar(20),
    prd_pbr_code   varchar(20),
    prd_buffer     double precision DEFAULT 0,
    prd_barcode    varchar(20),
    prd_pack1      varchar(20),
    prd_pack2      varchar(20),
    prd_pack3      varchar(20),
    prd_ctn1       double precision DEFAULT 1,
    prd_ctn2       double precision DEFAULT 1,
    prd_weight     double precision DEFAULT 0,
    prd_length     double precision DEFAULT 0,
    prd_width      double precision DEFAULT 0,
    prd_height     double precision DEFAULT 0,
    prd_code_ori   varchar(30),
    prd_status     boolean NOT NULL DEFAULT true,
    upd_trn_status boolean NOT NULL DEFAULT false,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20),
    lock_days      integer DEFAULT 0
);
CREATE INDEX mst_product_princ ON mst_product (prd_princ_code, prd_code);

CREATE TABLE mst_price_buying (
    buy_prd_code varchar(20) NOT NULL PRIMARY KEY,
    buy_price    double precision DEFAULT 0,
    buy_tax      double precision DEFAULT 0,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

-- Companies and warehouses
CREATE TABLE mst_company (
    company_status       boolean NOT NULL DEFAULT false,
    company_code         varchar(20) NOT NULL PRIMARY KEY,
    company_id           varchar(3),
    company_default      boolean NOT NULL DEFAULT false,
    company_name         varchar(60),
    company_addr1        varchar(100),
    company_addr2        varchar(100),
    company_city         varchar(50),
    company_zip          varchar(20),
    company_telp         varchar(20),
    company_fax          varchar(20),
    company_email        varchar(30),
    company_tax_sales    boolean NOT NULL DEFAULT false,
    company_tax_serie    varchar(30),
    company_tax_npwp     varchar(30),
    company_tax_nppkp    varchar(30),
    company_tax_date     date,
    company_tax_name     varchar(60),
    company_tax_addr1    varchar(100),
    company_tax_addr2    varchar(100),
    company_tax_city     varchar(50),
    company_tax_zip      varchar(20),
    company_manager_mrkt varchar(50),
    company_manager_acc  varchar(50),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_warehouse (
    wh_code    varchar(20) NOT NULL PRIMARY KEY,
    wh_name    varchar(30),
    wh_spaces  numeric DEFAULT 0,
    wh_tipe    boolean NOT NULL DEFAULT true,
    wh_status  boolean NOT NULL DEFAULT false,
    wh_default boolean NOT NULL DEFAULT false,
    wh_second  boolean NOT NULL DEFAULT false,
    wh_distric varchar(20),
    wh_seq_no  varchar(20),
    wh_pol_no  varchar(20),
    wh_stio    boolean NOT NULL DEFAULT false,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

-- Customer side and geography (kept by the wider distribution system)
CREATE TABLE mst_regency (
    rgc_code varchar(20) NOT NULL PRIMARY KEY,
    rgc_name varchar(60),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_distric (
    dc_code     varchar(20) NOT NULL PRIMARY KEY,
    dc_name     varchar(60),
    dc_rgc_code varchar(20),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_sub_distric (
    sdc_code    varchar(20) NOT NULL PRIMARY KEY,
    sdc_name    varchar(60),
    sdc_dc_code varchar(20),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_zip (
    zip_code     varchar(20) NOT NULL PRIMARY KEY,
    zip_name     varchar(60),
    zip_sdc_code varchar(20),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_cust_type (
    ct_code  varchar(20) NOT NULL PRIMARY KEY,
    ct_name  varchar(50),
    ct_top1  integer DEFAULT 0,
    ct_top2  integer DEFAULT 0,
    ct_range double precision DEFAULT 0,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_cust_group (
    cgr_code varchar(20) NOT NULL PRIMARY KEY,
    cgr_name varchar(60),
    cgr_desc varchar(60),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_cust_tax (
    ctx_code     varchar(20) NOT NULL PRIMARY KEY,
    ctx_name     varchar(60),
    ctx_addr1    varchar(100),
    ctx_addr2    varchar(100),
    ctx_city     varchar(50),
    ctx_zip      varchar(20),
    ctx_tax_npwp varchar(30),
    ctx_tax_date date,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_cust_reg (
    creg_code         varchar(20) NOT NULL PRIMARY KEY,
    creg_name         varchar(60),
    creg_addr1        varchar(100),
    creg_addr2        varchar(100),
    creg_zip_code     varchar(20),
    creg_telp         varchar(20),
    creg_hp           varchar(20),
    creg_fax          varchar(20),
    creg_email        varchar(30),
    creg_ct_code      varchar(20),
    creg_cgr_code     varchar(20),
    creg_contact      varchar(30),
    creg_tax_code     varchar(20),
    creg_name_rec     varchar(60),
    creg_addr1_rec    varchar(100),
    creg_addr2_rec    varchar(100),
    creg_zip_rec_code varchar(20),
    creg_telp_rec     varchar(20),
    creg_latitude     double precision,
    creg_longitude    double precision,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);

CREATE TABLE mst_cust_bank (
    cb_code      varchar(20) NOT NULL PRIMARY KEY,
    cb_desc      varchar(80),
    cb_no_acc    varchar(80),
    cb_creg_code varchar(20),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20)
);
CREATE INDEX mst_cust_bank_cust ON mst_cust_bank (cb_creg_code);

-- Inventory: movement log, balances, period openings, opname, DOP and SRL lines
CREATE TABLE "AA02c" (
    trn_wh_code       varchar(20) NOT NULL,
    trn_no            varchar(20) NOT NULL,
    trn_type          varchar(4)  NOT NULL,
    trn_source        integer,
    trn_date          date        NOT NULL,
    trn_code          varchar(20),
    trn_doc_code      varchar(20),
    trn_notes_code    varchar(20),
    trn_delivery_date date,
    trn_truck_no      varchar(20),
    trn_reff          varchar(50),
    trn_ori           varchar(50),
    trn_seq           integer,
    trn_prd_code      varchar(20) NOT NULL,
    trn_qty           double precision NOT NULL DEFAULT 0,
    trn_pack          varchar(20),
    trn_small         double precision NOT NULL DEFAULT 0,
    trn_remarks_code  varchar(20),
    trn_ex_no         varchar(50),
    trn_month         integer,
    trn_week          integer,
    trn_year          integer,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20),
    trn_transit       boolean NOT NULL DEFAULT false,
    trn_expired       date,
    trn_seq_record    bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY
);
CREATE INDEX "AA02c_doc" ON "AA02c" (trn_no, trn_wh_code);
CREATE INDEX "AA02c_wh_prd_date" ON "AA02c" (trn_wh_code, trn_prd_code, trn_date);
CREATE INDEX "AA02c_period" ON "AA02c" (trn_year, trn_month, trn_week);
CREATE INDEX "AA02c_date" ON "AA02c" (trn_date);

CREATE TABLE "AA01a" (
    bal_wh_code  varchar(20) NOT NULL,
    bal_prd_code varchar(20) NOT NULL,
    bal_qty      double precision NOT NULL DEFAULT 0,
    PRIMARY KEY (bal_wh_code, bal_prd_code)
);

CREATE TABLE "AA03a" (
    bal_year     integer NOT NULL,
    bal_month    integer NOT NULL,
    bal_week     integer NOT NULL,
    bal_wh_code  varchar(20) NOT NULL,
    bal_prd_code varchar(20) NOT NULL,
    bal_qty      double precision NOT NULL DEFAULT 0,
    PRIMARY KEY (bal_year, bal_month, bal_week, bal_wh_code, bal_prd_code)
);

CREATE TABLE "AA02d" (
    trn_wh_code   varchar(20) NOT NULL,
    trn_no        varchar(20) NOT NULL,
    trn_date      date,
    trn_reff      varchar(50),
    trn_ori       varchar(50),
    trn_prd_code  varchar(20) NOT NULL,
    trn_qty       double precision NOT NULL DEFAULT 0,
    trn_pack      varchar(20),
    trn_small     double precision NOT NULL DEFAULT 0,
    trn_small_sys double precision NOT NULL DEFAULT 0,
    trn_month     integer,
    trn_week      integer,
    trn_seq       integer,
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    upd_user varchar(20), upd_date timestamp(0), upd_comp varchar(20),
    status        boolean NOT NULL DEFAULT false
);
CREATE INDEX "AA02d_doc" ON "AA02d" (trn_no, trn_wh_code);

CREATE TABLE "AA02f" (
    trn_wh_code   varchar(20),
    trn_mp_code   varchar(20),
    trn_no        varchar(20) NOT NULL,
    trn_date      date,
    trn_da_date   date,
    trn_truck_no  varchar(20),
    trn_reff      varchar(50),
    trn_con       varchar(20),
    trn_creg_code varchar(20),
    trn_prd_code  varchar(20),
    trn_small     double precision NOT NULL DEFAULT 0,
    trn_netto     double precision NOT NULL DEFAULT 0,
    trn_remarks   varchar(20),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    trn_payment   boolean NOT NULL DEFAULT false,
    trn_bns       smallint NOT NULL DEFAULT 0,
    trn_cancel    boolean NOT NULL DEFAULT false,
    trn_sld       boolean NOT NULL DEFAULT false
);
CREATE INDEX "AA02f_doc" ON "AA02f" (trn_no, trn_wh_code);

CREATE TABLE "AA02h" (
    trn_wh_code   varchar(20),
    trn_mp_code   varchar(20),
    trn_no        varchar(20) NOT NULL,
    trn_date      date,
    trn_da_date   date,
    trn_truck_no  varchar(20),
    trn_reff      varchar(50),
    trn_con       varchar(20),
    trn_creg_code varchar(20),
    trn_seq       integer,
    trn_prd_code  varchar(20),
    trn_small     double precision NOT NULL DEFAULT 0,
    trn_remarks   varchar(20),
    ins_user varchar(20), ins_date timestamp(0), ins_comp varchar(20),
    trn_cancel    boolean NOT NULL DEFAULT false,
    trn_srl       boolean NOT NULL DEFAULT false
);
CREATE INDEX "AA02h_doc" ON "AA02h" (trn_no, trn_wh_code);

-- Views
CREATE VIEW v_product_find AS
SELECT p.*,
       coalesce(pr.princ_name, '') AS princ_name,
       coalesce(g.pgr_name, '')    AS pgr_name,
       coalesce(b.pbr_name, '')    AS pbr_name,
       coalesce(k1.pack_name, '')  AS pack_name_a,
       coalesce(k2.pack_name, '')  AS pack_name_b,
       coalesce(k3.pack_name, '')  AS pack_name_c
  FROM mst_product p
  LEFT JOIN mst_principal pr     ON pr.princ_code = p.prd_princ_code
  LEFT JOIN mst_product_group g  ON g.pgr_code = p.prd_pgr_code
  LEFT JOIN mst_product_brand b  ON b.pbr_code = p.prd_pbr_code
  LEFT JOIN mst_package k1       ON k1.pack_code = p.prd_pack1
  LEFT JOIN mst_package k2       ON k2.pack_code = p.prd_pack2
  LEFT JOIN mst_package k3       ON k3.pack_code = p.prd_pack3;

CREATE VIEW v_product AS
SELECT p.prd_code                     AS "Code",
       coalesce(p.prd_barcode, '')    AS "Barcode",
       p.prd_name                     AS "Name",
       p.prd_princ_code               AS "Principal Code",
       coalesce(pr.princ_name, '')    AS "Principal Name",
       coalesce(g.pgr_name, '')       AS "Group Name",
       coalesce(b.pbr_name, '')       AS "Brand Name",
       p.prd_buffer                   AS "Buffer",
       p.prd_ctn1                     AS "Contain 1",
       p.prd_pack1                    AS "Pack 1",
       p.prd_ctn2                     AS "Contain 2",
       p.prd_pack2                    AS "Pack 2",
       CASE WHEN p.prd_status THEN 'Aktif' ELSE 'Not Aktif' END AS "Status"
  FROM mst_product p
  LEFT JOIN mst_principal pr    ON pr.princ_code = p.prd_princ_code
  LEFT JOIN mst_product_group g ON g.pgr_code = p.prd_pgr_code
  LEFT JOIN mst_product_brand b ON b.pbr_code = p.prd_pbr_code
 ORDER BY p.prd_code;

CREATE VIEW v_warehouse AS
SELECT w.wh_code                    AS "Code",
       w.wh_name                    AS "Name",
       CASE WHEN w.wh_tipe THEN 'Building' ELSE 'Vehicle' END AS "Type",
       w.wh_distric                 AS "Company",
       coalesce(c.company_name, '') AS "Company Name",
       w.wh_seq_no                  AS "Seq No",
       w.wh_pol_no                  AS "Police No",
       w.wh_spaces                  AS "Spaces",
       CASE WHEN w.wh_default THEN 'Yes' ELSE '' END AS "Default",
       CASE WHEN w.wh_second THEN 'Yes' ELSE '' END  AS "Secondary",
       CASE WHEN w.wh_stio THEN 'Yes' ELSE '' END    AS "STIO",
       CASE WHEN w.wh_status THEN 'Not Aktif' ELSE 'Aktif' END AS "Status",
       w.ins_user AS "User Created", w.ins_date AS "Date Created",
       w.upd_user AS "User Modi",    w.upd_date AS "Date Modi"
  FROM mst_warehouse w
  LEFT JOIN mst_company c ON c.company_code = w.wh_distric
 ORDER BY w.wh_code;

CREATE VIEW v_cust_reg AS
SELECT r.*,
       g.cgr_name,
       z.zip_name,  sd.sdc_name,  d.dc_name,  rg.rgc_name,
       zr.zip_name AS zip_name_r, sdr.sdc_name AS sdc_name_r,
       dr.dc_name  AS dc_name_r,  rgr.rgc_name AS rgc_name_r,
       t.ctx_tax_npwp, t.ctx_tax_date, t.ctx_name, t.ctx_addr1, t.ctx_addr2, t.ctx_city,
       coalesce(ct.ct_top1, 0)  AS ct_top1,
       coalesce(ct.ct_top2, 0)  AS ct_top2,
       coalesce(ct.ct_range, 0) AS ct_range
  FROM mst_cust_reg r
  LEFT JOIN mst_cust_group g    ON g.cgr_code = r.creg_cgr_code
  LEFT JOIN mst_zip z           ON z.zip_code = r.creg_zip_code
  LEFT JOIN mst_sub_distric sd  ON sd.sdc_code = z.zip_sdc_code
  LEFT JOIN mst_distric d       ON d.dc_code = sd.sdc_dc_code
  LEFT JOIN mst_regency rg      ON rg.rgc_code = d.dc_rgc_code
  LEFT JOIN mst_zip zr          ON zr.zip_code = r.creg_zip_rec_code
  LEFT JOIN mst_sub_distric sdr ON sdr.sdc_code = zr.zip_sdc_code
  LEFT JOIN mst_distric dr      ON dr.dc_code = sdr.sdc_dc_code
  LEFT JOIN mst_regency rgr     ON rgr.rgc_code = dr.dc_rgc_code
  LEFT JOIN mst_cust_tax t      ON t.ctx_code = r.creg_tax_code
  LEFT JOIN mst_cust_type ct    ON ct.ct_code = r.creg_ct_code;

CREATE VIEW "vw_AA02f" AS
SELECT f.*,
       coalesce(p.prd_name, '')  AS prd_name,
       coalesce(p.prd_ctn1, 1)   AS prd_ctn1,
       coalesce(p.prd_ctn2, 1)   AS prd_ctn2,
       coalesce(p.prd_pack3, '') AS prd_pack3,
       f.trn_small               AS small
  FROM "AA02f" f
  LEFT JOIN mst_product p ON p.prd_code = f.trn_prd_code;

CREATE VIEW v_end_wh1 AS
SELECT b.bal_wh_code,
       coalesce(w.wh_name, '')      AS wh_name,
       b.bal_prd_code,
       coalesce(p.prd_name, '')     AS prd_name,
       coalesce(p.prd_princ_code, '') AS princ_code,
       coalesce(pr.princ_name, '')  AS princ_name,
       coalesce(g.pgr_name, '')     AS pgr_name,
       coalesce(br.pbr_name, '')    AS pbr_name,
       b.bal_qty,
       coalesce(p.prd_ctn1, 1)      AS prd_ctn1,
       coalesce(p.prd_ctn2, 1)      AS prd_ctn2,
       p.prd_pack1, p.prd_pack2, p.prd_pack3
  FROM "AA01a" b
  LEFT JOIN mst_warehouse w      ON w.wh_code = b.bal_wh_code
  LEFT JOIN mst_product p        ON p.prd_code = b.bal_prd_code
  LEFT JOIN mst_principal pr     ON pr.princ_code = p.prd_princ_code
  LEFT JOIN mst_product_group g  ON g.pgr_code = p.prd_pgr_code
  LEFT JOIN mst_product_brand br ON br.pbr_code = p.prd_pbr_code;

CREATE VIEW v_end_wh2 AS
SELECT b.bal_year, b.bal_month, b.bal_week,
       b.bal_wh_code,
       coalesce(w.wh_name, '')      AS wh_name,
       b.bal_prd_code,
       coalesce(p.prd_name, '')     AS prd_name,
       coalesce(p.prd_princ_code, '') AS princ_code,
       coalesce(pr.princ_name, '')  AS princ_name,
       coalesce(g.pgr_name, '')     AS pgr_name,
       coalesce(br.pbr_name, '')    AS pbr_name,
       b.bal_qty,
       coalesce(p.prd_ctn1, 1)      AS prd_ctn1,
       coalesce(p.prd_ctn2, 1)      AS prd_ctn2,
       p.prd_pack1, p.prd_pack2, p.prd_pack3
  FROM "AA03a" b
  LEFT JOIN mst_warehouse w      ON w.wh_code = b.bal_wh_code
  LEFT JOIN mst_product p        ON p.prd_code = b.bal_prd_code
  LEFT JOIN mst_principal pr     ON pr.princ_code = p.prd_princ_code
  LEFT JOIN mst_product_group g  ON g.pgr_code = p.prd_pgr_code
  LEFT JOIN mst_product_brand br ON br.pbr_code = p.prd_pbr_code;

CREATE VIEW v_wh_server_log AS
SELECT c.*,
       coalesce(p.prd_name, '')       AS prd_name,
       coalesce(p.prd_princ_code, '') AS prd_princ_code,
       coalesce(pr.princ_name, '')    AS princ_name,
       coalesce(w.wh_name, '')        AS wh_name,
       coalesce(p.prd_ctn1, 1)        AS prd_ctn1,
       coalesce(p.prd_ctn2, 1)        AS prd_ctn2,
       coalesce(rm.remarks_name, '')  AS remarks_name
  FROM "AA02c" c
  LEFT JOIN mst_product p    ON p.prd_code = c.trn_prd_code
  LEFT JOIN mst_principal pr ON pr.princ_code = p.prd_princ_code
  LEFT JOIN mst_warehouse w  ON w.wh_code = c.trn_wh_code
  LEFT JOIN mst_remarks rm   ON rm.remarks_code = c.trn_remarks_code;

CREATE VIEW v_wh_server_log_sum AS
SELECT c.trn_doc_code, c.trn_wh_code, c.trn_no, c.trn_type, c.trn_source, c.trn_date,
       c.trn_code, c.trn_reff, c.trn_ori, c.trn_notes_code,
       count(*)          AS trn_lines,
       sum(c.trn_small)  AS trn_small
  FROM "AA02c" c
 GROUP BY c.trn_doc_code, c.trn_wh_code, c.trn_no, c.trn_type, c.trn_source, c.trn_date,
          c.trn_code, c.trn_reff, c.trn_ori, c.trn_notes_code;
